// The backend server in one object, for nextcard-server and for the game, which embeds it:
// construct with Settings, start() to load the title and the records and serve on the bound
// endpoint, stop() (or destruction) to finish the queued writes and join every thread.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "backend/settings.hpp"

namespace backend {

struct Endpoint {
  std::string address;
  unsigned short port = 0;

  // "127.0.0.1:43817", "[::1]:43817"
  std::string text() const;
};

// Why a server could not start: the title file, the data dir, the GeoIP file or the address.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Server {
 public:
  explicit Server(Settings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Throws StartError. Accepting connections once it returns.
  Endpoint start();
  // Idempotent.
  void stop();

 private:
  struct Running;
  Settings settings_;
  std::unique_ptr<Running> running_;
};

}  // namespace backend
