// The error record of a failed operation, as a plain value: what the client's failure handlers
// are built from. Its JSON form and the envelopes are in wire/envelope.hpp.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wire {

using ErrorDetails = std::map<std::string, std::vector<std::string>>;

struct ErrorRecord {
  int code = 0;        // the HTTP code
  std::string status;  // its text ("BadRequest")
  std::string error;   // the error name ("InvalidParams")
  int error_code = 0;  // the error number (1000)
  std::string error_message;
  ErrorDetails error_details;  // written only when not empty
  std::optional<int> retry_after_seconds;

  bool operator==(const ErrorRecord&) const = default;
};

}  // namespace wire
