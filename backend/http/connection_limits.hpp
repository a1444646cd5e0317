// How many connections the HTTP server holds open and how long it waits on them. A client
// (or a crowd of them) must not take every file handle or hold connections that say nothing.
#pragma once

#include <chrono>
#include <cstddef>

namespace backend::http {

struct ConnectionLimits {
  std::size_t max_connections = 4096;
  // Counted by the peer's address: behind a proxy every client shares the proxy's.
  std::size_t max_per_address = 128;
  // A new connection's first request header must be in by then; a client that connects and
  // says nothing holds a handle for no more than this.
  std::chrono::milliseconds first_request_timeout{10'000};
  // A kept-alive connection waits this long for its next request.
  std::chrono::milliseconds idle_timeout{60'000};
};

}  // namespace backend::http
