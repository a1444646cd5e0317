#include "platform/backend.hpp"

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
