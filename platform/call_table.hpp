// The operations of a component class that animations and delayed calls may call by name.
// A class publishes one table; scene data names its entries, and an unknown name is an error
// when the scene is built rather than a silent no-op during play.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Component;

class CallTable {
 public:
  using Call = std::function<void(Component&)>;

  CallTable() = default;

  // CallTable::of<Card>({{"CheckResult", &Card::CheckResult}, {"Die", &Card::Die}})
  template <class C>
  static CallTable of(std::initializer_list<std::pair<std::string_view, void (C::*)()>> entries) {
    CallTable table;
    for (const auto& entry : entries) {
      auto op = entry.second;
      table.entries_.emplace_back(std::string(entry.first),
                                  [op](Component& target) { (static_cast<C&>(target).*op)(); });
    }
    return table;
  }

  const Call* find(std::string_view name) const {
    for (const auto& [entry_name, call] : entries_) {
      if (entry_name == name) return &call;
    }
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, Call>> entries_;
};

}  // namespace platform
