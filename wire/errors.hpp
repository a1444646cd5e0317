// The error names and numbers of the backend's wire form, with the HTTP code the server answers
// each with. The one table of them: the server builds error envelopes from it and the client
// reads an error's name back through it.
#pragma once

#include <optional>
#include <string_view>

namespace wire {

enum class ErrorCode : int {
  InvalidParams = 1000,
  AccountNotFound = 1001,
  InvalidTitleId = 1004,
  NameNotAvailable = 1058,
  NotAuthenticated = 1074,
  APINotEnabledForGameClientAccess = 1082,
  InvalidSessionTicket = 1100,
  InternalServerError = 1110,
  ServiceUnavailable = 1123,
  ExpiredAuthToken = 1153,
  StatisticNotFound = 1195,
  APIClientRequestRateLimitExceeded = 1199,
  RequestViewConstraintParamsNotAllowed = 1303,
};

std::string_view error_name(ErrorCode code);
int error_number(ErrorCode code);
// The HTTP code the server answers the error with.
int error_http_code(ErrorCode code);
std::optional<ErrorCode> error_from_name(std::string_view name);
std::optional<ErrorCode> error_from_number(int number);

// The envelope's "status" text for an HTTP code ("OK", "BadRequest", "TooManyRequests", ...).
std::string_view http_status_text(int http_code);

}  // namespace wire
