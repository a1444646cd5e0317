// The success and error envelopes every answer of the backend comes in, the error record and
// the error report text a client builds from it. The server writes envelopes; the client reads
// them back into a Reply.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/error_record.hpp"
#include "wire/errors.hpp"
#include "wire/parsed.hpp"

namespace wire {

// An error with its table's HTTP code and status text.
ErrorRecord make_error(ErrorCode code, std::string message, ErrorDetails details = {});
// InvalidParams naming one field.
ErrorRecord invalid_params(const FieldError& field);

nlohmann::json encode(const ErrorRecord& error);
// The fields of an error envelope; a missing errorMessage reads empty.
Parsed<ErrorRecord> decode_error(const nlohmann::json& body);

// {"code":200,"status":"OK","data":data}
std::string success_body(const nlohmann::json& data);
std::string error_body(const ErrorRecord& error);

// "<api_endpoint>: <errorMessage>" and "\n<field>: <text>" per detail message; with no message,
// instead only the lines "Http Code: <code>", "Http Status: <status>" and "Error: <error>".
std::string error_report(std::string_view api_endpoint, const ErrorRecord& error);

// One answer as a client reads it: success decided by the body's code.
struct Reply {
  bool ok = false;
  nlohmann::json data;  // when ok
  ErrorRecord error;    // when not ok
};

// A body that is no envelope is a failure of the client's own: "Failed to parse response",
// with the HTTP code that came with it.
Reply read_reply(long http_code, std::string_view body);

}  // namespace wire
