/*
 * Carries errors and results between records and the JSON text of an envelope, in both directions.
 * Going out, make_error fills a record from the error table, encode lays it out as JSON and
 * error_body or success_body turns that into text. Coming in, read_reply parses the text, chooses
 * success or failure by the body's own code and hands failures to decode_error. Faults in a body
 * end as a failed Reply.
 */
#include "wire/envelope.hpp"

#include "wire/json_fields.hpp"

namespace wire {

ErrorRecord make_error(ErrorCode code, std::string message, ErrorDetails details) {
  ErrorRecord error;
  // Set before status, which is looked up from it: InvalidParams gives 400, then "BadRequest",
  // with error number 1000.
  error.code = error_http_code(code);
  error.status = std::string(http_status_text(error.code));
  error.error = std::string(error_name(code));
  error.error_code = error_number(code);
  error.error_message = std::move(message);
  error.error_details = std::move(details);
  return error;
}

// The field name is both the key and the start of the text: {"DisplayName", "is required"} becomes
// DisplayName: ["DisplayName is required"].
ErrorRecord invalid_params(const FieldError& field) {
  return make_error(ErrorCode::InvalidParams, "Invalid input parameters",
                    ErrorDetails{{field.field, {field.field + " " + field.message}}});
}

nlohmann::json encode(const ErrorRecord& error) {
  nlohmann::json body = {{"code", error.code},
                         {"status", error.status},
                         {"error", error.error},
                         {"errorCode", error.error_code},
                         {"errorMessage", error.error_message}};
  if (!error.error_details.empty()) body["errorDetails"] = error.error_details;
  // Tested for presence, not value, so a retry of 0 seconds is still written.
  if (error.retry_after_seconds) body["retryAfterSeconds"] = *error.retry_after_seconds;
  return body;
}

// Only code is required; other absent or null fields keep the record's defaults. The name and
// number aren't checked against the error table, so unknown errors still decode.
Parsed<ErrorRecord> decode_error(const nlohmann::json& body) {
  ErrorRecord error;
  FieldReader reader(body, "");
  std::int32_t code = 0;
  reader.int32("code", code, true);
  error.code = code;
  reader.string("status", error.status, false);
  reader.string("error", error.error, false);
  std::int32_t number = 0;
  reader.int32("errorCode", number, false);
  error.error_code = number;
  reader.string("errorMessage", error.error_message, false);
  std::optional<std::int32_t> retry;
  reader.optional_int32("retryAfterSeconds", retry);
  error.retry_after_seconds = retry;
  // field() ignores earlier failures, unlike the typed reads, hence the ok() test.
  if (const nlohmann::json* details = reader.field("errorDetails"); details != nullptr && reader.ok()) {
    if (!details->is_object()) {
      reader.fail("errorDetails", "must be an object");
    } else {
      for (const auto& [field, texts] : details->items()) {
        if (!texts.is_array()) {
          reader.fail(FieldError{"errorDetails." + field, "must be a list of strings"});
          break;
        }
        // Creates the entry before reading its texts, so a field with an empty list is kept.
        std::vector<std::string>& out = error.error_details[field];
        for (const nlohmann::json& text : texts) {
          if (!text.is_string()) {
            reader.fail(FieldError{"errorDetails." + field, "must be a list of strings"});
            // Leaves only the inner loop. Later fields may still be visited, but the first failure
            // stands and the partly filled record is dropped below.
            break;
          }
          out.push_back(text.get<std::string>());
        }
      }
    }
  }
  if (!reader.ok()) return *reader.error();
  return error;
}

std::string success_body(const nlohmann::json& data) {
  return dump_json(nlohmann::json{{"code", 200}, {"status", "OK"}, {"data", data}});
}

std::string error_body(const ErrorRecord& error) { return dump_json(encode(error)); }

std::string error_report(std::string_view api_endpoint, const ErrorRecord& error) {
  if (error.error_message.empty()) {
    return "Http Code: " + std::to_string(error.code) + "\nHttp Status: " + error.status +
           "\nError: " + error.error;
  }
  std::string report = std::string(api_endpoint) + ": " + error.error_message;
  for (const auto& [field, texts] : error.error_details) {
    for (const std::string& text : texts) {
      report += "\n";
      report += field;
      report += ": ";
      report += text;
    }
  }
  return report;
}

// http_code serves only the unreadable case: a body with code 200 and data is a success whatever
// HTTP code came with it.
Reply read_reply(long http_code, std::string_view body) {
  Reply reply;
  auto unreadable = [&] {
    reply.ok = false;
    reply.data = nullptr;
    reply.error = ErrorRecord{};
    reply.error.code = static_cast<int>(http_code);
    reply.error.status = std::string(http_status_text(static_cast<int>(http_code)));
    reply.error.error_message = "Failed to parse response";
    return reply;
  };
  Parsed<nlohmann::json> json = parse_json_text(body);
  if (!json || !json->is_object()) return unreadable();
  auto code = json->find("code");
  // A code written as 200.0 is a floating-point number in the JSON library and is refused here.
  if (code == json->end() || !code->is_number_integer()) return unreadable();
  if (code->get<std::int64_t>() == 200) {
    auto data = json->find("data");
    // Only a missing key fails; "data": null is a success holding null.
    if (data == json->end()) return unreadable();
    reply.ok = true;
    reply.data = std::move(*data);
    return reply;
  }
  Parsed<ErrorRecord> error = decode_error(*json);
  if (!error) return unreadable();
  reply.error = std::move(error.value());
  return reply;
}

}  // namespace wire
