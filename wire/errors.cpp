/*
 * Holds the fixed table that ties each error code to its wire name and HTTP code, and answers
 * lookups in both directions by scanning it. Lookups from a code go through row, which always
 * yields an entry, while those from a name or number can come back empty. Status texts are
 * separate, chosen from the HTTP code alone.
 */
#include "wire/errors.hpp"

#include <array>

namespace wire {
namespace {

struct ErrorRow {
  ErrorCode code;
  std::string_view name;
  int http_code;
};

// Row order matters: row falls back to index 7, so a row inserted above InternalServerError must
// move that index. The size matters too, since too few rows would leave zeroed entries that match
// number 0.
constexpr std::array<ErrorRow, 13> kErrors{{
    {ErrorCode::InvalidParams, "InvalidParams", 400},
    {ErrorCode::AccountNotFound, "AccountNotFound", 400},
    {ErrorCode::InvalidTitleId, "InvalidTitleId", 400},
    {ErrorCode::NameNotAvailable, "NameNotAvailable", 400},
    {ErrorCode::NotAuthenticated, "NotAuthenticated", 401},
    {ErrorCode::APINotEnabledForGameClientAccess, "APINotEnabledForGameClientAccess", 403},
    {ErrorCode::InvalidSessionTicket, "InvalidSessionTicket", 401},
    {ErrorCode::InternalServerError, "InternalServerError", 500},
    {ErrorCode::ServiceUnavailable, "ServiceUnavailable", 503},
    {ErrorCode::ExpiredAuthToken, "ExpiredAuthToken", 401},
    {ErrorCode::StatisticNotFound, "StatisticNotFound", 400},
    {ErrorCode::APIClientRequestRateLimitExceeded, "APIClientRequestRateLimitExceeded", 429},
    {ErrorCode::RequestViewConstraintParamsNotAllowed, "RequestViewConstraintParamsNotAllowed", 400},
}};

const ErrorRow& row(ErrorCode code) {
  for (const ErrorRow& r : kErrors) {
    if (r.code == code) return r;
  }
  return kErrors[7];  // InternalServerError: an enum value outside the table is our own fault
}

}  // namespace

std::string_view error_name(ErrorCode code) { return row(code).name; }

// Casts without the table, so a value outside it keeps its own number while its name and HTTP code
// fall back to InternalServerError.
int error_number(ErrorCode code) { return static_cast<int>(code); }

int error_http_code(ErrorCode code) { return row(code).http_code; }

std::optional<ErrorCode> error_from_name(std::string_view name) {
  for (const ErrorRow& r : kErrors) {
    if (r.name == name) return r.code;
  }
  return std::nullopt;
}

// Compares as integers, so an unlisted number such as 1002 gives nullopt instead of an enum value
// without a row.
std::optional<ErrorCode> error_from_number(int number) {
  for (const ErrorRow& r : kErrors) {
    if (static_cast<int>(r.code) == number) return r.code;
  }
  return std::nullopt;
}

std::string_view http_status_text(int http_code) {
  switch (http_code) {
    case 200:
      return "OK";
    case 400:
      return "BadRequest";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "NotFound";
    case 405:
      return "MethodNotAllowed";
    case 413:
      return "PayloadTooLarge";
    case 429:
      return "TooManyRequests";
    case 500:
      return "InternalServerError";
    case 503:
      return "ServiceUnavailable";
    default:
      // Unlisted codes are split at 500: 502 reads "InternalServerError", while 418, 302 and even
      // 0 read "BadRequest".
      return http_code >= 500 ? "InternalServerError" : "BadRequest";
  }
}

}  // namespace wire
