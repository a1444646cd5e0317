#include "platform/backend.hpp"

// Every game file that sees the seam would compile the JSON library with it.
#ifdef INCLUDE_NLOHMANN_JSON_HPP_
#error "platform/backend.hpp must not include nlohmann/json.hpp"
#endif

#include "wire/envelope.hpp"

namespace platform {

BackendError MakeBackendError(std::string_view api_endpoint, const wire::ErrorRecord& record) {
  BackendError failure;
  failure.ApiEndpoint = std::string(api_endpoint);
  failure.HttpCode = record.code;
  failure.HttpStatus = record.status;
  failure.Error = record.error;
  failure.ErrorCode = record.error_code;
  failure.ErrorMessage = record.error_message;
  failure.ErrorDetails = record.error_details;
  failure.RetryAfterSeconds = record.retry_after_seconds;
  failure.Report = wire::error_report(api_endpoint, record);
  return failure;
}

}  // namespace platform
