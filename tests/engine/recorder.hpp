// Test helpers for the engine tests: a component that writes each hook it receives into a
// shared journal (and can act or throw inside any hook), and a temporary folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace engine_test {

using Journal = std::vector<std::string>;

class Recorder : public platform::Component {
 public:
  using Action = std::function<void(Recorder&)>;

  Recorder(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

  // Runs `action` inside the named hook ("created", "update", ...), after recording it.
  Recorder& on(const std::string& hook, Action action) {
    actions_[hook] = std::move(action);
    return *this;
  }
  Recorder& throw_in(const std::string& hook) {
    return on(hook, [hook](Recorder&) { throw std::runtime_error("boom in " + hook); });
  }

  const std::string& tag() const { return tag_; }
  Journal& journal() { return journal_; }

  void on_created() override { record("created"); }
  void on_enabled() override { record("enabled"); }
  void on_started() override { record("started"); }
  void on_update() override { record("update"); }
  void on_disabled() override { record("disabled"); }
  void on_destroyed() override { record("destroyed"); }

 private:
  void record(const std::string& hook) {
    journal_.push_back(tag_ + "." + hook);
    if (const auto found = actions_.find(hook); found != actions_.end()) found->second(*this);
  }

  Journal& journal_;
  std::string tag_;
  std::map<std::string, Action> actions_;
};

// The journal lines whose hook is one of `hooks`, to compare one aspect at a time.
inline Journal only(const Journal& journal, const std::vector<std::string>& hooks) {
  Journal kept;
  for (const std::string& line : journal) {
    const std::string hook = line.substr(line.find('.') + 1);
    for (const std::string& wanted : hooks) {
      if (hook == wanted) kept.push_back(line);
    }
  }
  return kept;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nextcard-engine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace engine_test
