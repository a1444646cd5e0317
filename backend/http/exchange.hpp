// One HTTP request as the operations see it and the answer they give, free of the HTTP
// library; the HTTP server fills the one and writes the other.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace backend::http {

struct Request {
  std::uint64_t id = 0;  // counts requests from 1, for the log
  std::string method;
  std::string target;
  std::string body;
  std::optional<std::string> authorization;  // X-Authorization
  std::optional<std::string> forwarded_for;  // X-Forwarded-For
  std::string peer_address;                  // the connection's remote address
};

struct Response {
  int status = 200;
  std::string body;
  std::optional<int> retry_after_seconds;
};

// Called exactly once, from any thread.
using Respond = std::function<void(Response)>;
using Handler = std::function<void(Request, Respond)>;

}  // namespace backend::http
