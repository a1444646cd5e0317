// The front door of the operations: finds the operation for a path, checks the method, the
// rate limits and the session ticket, reads the JSON body, runs the operation and turns its
// outcome into the success or error envelope, with one log line per request (an address's run
// of throttled refusals shows as its first line and a count).
#pragma once

#include <string>

#include "backend/api/api_context.hpp"
#include "backend/http/exchange.hpp"
#include "backend/limits/rate_limiter.hpp"
#include "backend/request_log.hpp"

namespace backend::api {

class Router {
 public:
  // trusted_proxy: the one address whose X-Forwarded-For is believed; empty for none.
  Router(ApiContext& context, RequestLog& log, std::string trusted_proxy);

  void handle(http::Request request, http::Respond respond);

  // The client's address: the peer, or for the trusted proxy the last address it forwards.
  std::string client_address(const http::Request& request) const;

 private:
  ApiContext& context_;
  RequestLog& log_;
  std::string trusted_proxy_;
  limits::RateLimiter logins_;
  limits::RateLimiter requests_;
  // Requests refused for their path, method or ticket, by address: past the allowance they are
  // answered as throttled and counted rather than logged one by one.
  limits::RateLimiter refused_;
};

}  // namespace backend::api
