/*
 * Passes backend failures to the log and, through ReportBackendFailure, to the player, and
 * flattens error details into text.
 */
#include "online/failure_report.hpp"

#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

namespace online {

void LogBackendFailure(std::string_view warning, const platform::BackendError& failure) {
  platform::log().warning(warning);
  platform::log().error(failure.Report);
}

void ReportBackendFailure(std::string_view warning, const platform::BackendError& failure) {
  LogBackendFailure(warning, failure);
  EventBroker::CallNetProblemMessage(failure.Report);
}

std::string DescribeErrorDetails(const wire::ErrorDetails& details) {
  std::string text;
  for (const auto& [field, texts] : details) {
    for (const std::string& line : texts) {
      // Separates all but the first entry: a field "Name" with texts "short" and "taken" gives
      // "Name: short; Name: taken".
      if (!text.empty()) text += "; ";
      text += field + ": " + line;
    }
  }
  return text;
}

}  // namespace online
