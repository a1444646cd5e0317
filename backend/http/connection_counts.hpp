// The open connections, overall and per peer address, shared by the acceptor and the
// sessions on every thread. A slot is held for a connection's life and gives its place back
// when it goes.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace backend::http {

class ConnectionCounts : public std::enable_shared_from_this<ConnectionCounts> {
 public:
  class Slot {
   public:
    Slot(std::shared_ptr<ConnectionCounts> counts, std::string address);
    Slot(Slot&& other) noexcept = default;
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    ~Slot();

   private:
    std::shared_ptr<ConnectionCounts> counts_;
    std::string address_;
  };

  ConnectionCounts(std::size_t max_total, std::size_t max_per_address);

  // Empty when the connection would go over either cap.
  std::optional<Slot> admit(const std::string& address);
  std::size_t open() const;

 private:
  void release(const std::string& address);

  mutable std::mutex mutex_;
  const std::size_t max_total_;
  const std::size_t max_per_address_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> per_address_;
};

}  // namespace backend::http
