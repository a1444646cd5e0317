// How a failed backend request is told: the caller's warning line, then the error report as an
// error, then (for failures the player must see) NetProblemMessage with the report.
// Used by every failure handler of the online, menu and card table components.
#pragma once

#include <string>
#include <string_view>

#include "platform/backend.hpp"

namespace online {

// `warning` is the caller's own line, "Something went wrong with your ... API call. ...".
void LogBackendFailure(std::string_view warning, const platform::BackendError& failure);
// LogBackendFailure, then EventBroker::CallNetProblemMessage(failure.Report).
void ReportBackendFailure(std::string_view warning, const platform::BackendError& failure);
// The failure's details on one line, "field: text; field: text"; empty when it has none.
std::string DescribeErrorDetails(const wire::ErrorDetails& details);

}  // namespace online
