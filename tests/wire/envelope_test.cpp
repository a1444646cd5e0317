/*
 * Pins the reply envelope in both directions. Bodies are built from data or from an ErrorRecord
 * and compared as parsed JSON, so key order and spacing do not matter, while read_reply turns an
 * HTTP status and a body back into data or an error record. The error table links the two sides,
 * because an ErrorCode settles the name, number and HTTP code a record carries. Report texts, by
 * contrast, are compared byte for byte.
 */
#include "wire/envelope.hpp"

#include <gtest/gtest.h>

#include "wire/json_fields.hpp"

namespace wire {
namespace {

using nlohmann::json;

TEST(WireEnvelope, SuccessBodyWrapsTheData) {
  json body = json::parse(success_body({{"DisplayName", "Anna"}}));
  EXPECT_EQ(body, json::parse(R"({"code":200,"status":"OK","data":{"DisplayName":"Anna"}})"));
}

TEST(WireEnvelope, ErrorBodyCarriesTheTableEntry) {
  ErrorRecord error = make_error(ErrorCode::NameNotAvailable, "Name not available");
  json body = json::parse(error_body(error));
  // Whole-object equality also proves absence: with no field details and no retry delay in the
  // record, neither errorDetails nor retryAfterSeconds is written.
  EXPECT_EQ(body, json::parse(R"({"code":400,"status":"BadRequest","error":"NameNotAvailable",
                                  "errorCode":1058,"errorMessage":"Name not available"})"));

  ErrorRecord throttled = make_error(ErrorCode::APIClientRequestRateLimitExceeded, "slow down");
  // The delay is set on the finished record, and only then does retryAfterSeconds appear in the
  // body.
  throttled.retry_after_seconds = 7;
  body = json::parse(error_body(throttled));
  EXPECT_EQ(body["code"], 429);
  EXPECT_EQ(body["status"], "TooManyRequests");
  EXPECT_EQ(body["errorCode"], 1199);
  EXPECT_EQ(body["retryAfterSeconds"], 7);
}

TEST(WireEnvelope, ErrorTableMapsNamesNumbersAndBack) {
  struct Row {
    ErrorCode code;
    const char* name;
    int number;
    int http;
  };
  // Name and number identify a code in both directions, but the HTTP code does not: 1004 and 1058
  // both go out as 400, so no reverse lookup from it is tested.
  const Row rows[] = {
      {ErrorCode::InvalidParams, "InvalidParams", 1000, 400},
      {ErrorCode::AccountNotFound, "AccountNotFound", 1001, 400},
      {ErrorCode::InvalidTitleId, "InvalidTitleId", 1004, 400},
      {ErrorCode::NameNotAvailable, "NameNotAvailable", 1058, 400},
      {ErrorCode::NotAuthenticated, "NotAuthenticated", 1074, 401},
      {ErrorCode::APINotEnabledForGameClientAccess, "APINotEnabledForGameClientAccess", 1082, 403},
      {ErrorCode::InvalidSessionTicket, "InvalidSessionTicket", 1100, 401},
      {ErrorCode::InternalServerError, "InternalServerError", 1110, 500},
      {ErrorCode::ServiceUnavailable, "ServiceUnavailable", 1123, 503},
      {ErrorCode::ExpiredAuthToken, "ExpiredAuthToken", 1153, 401},
      {ErrorCode::StatisticNotFound, "StatisticNotFound", 1195, 400},
      {ErrorCode::APIClientRequestRateLimitExceeded, "APIClientRequestRateLimitExceeded", 1199, 429},
      {ErrorCode::RequestViewConstraintParamsNotAllowed, "RequestViewConstraintParamsNotAllowed", 1303, 400},
  };
  for (const Row& row : rows) {
    // EXPECT_EQ compares two const char* by address, so this checks the text only while error_name
    // returns a string class.
    EXPECT_EQ(error_name(row.code), row.name);
    EXPECT_EQ(error_number(row.code), row.number);
    EXPECT_EQ(error_http_code(row.code), row.http) << row.name;
    EXPECT_EQ(error_from_name(row.name), row.code);
    EXPECT_EQ(error_from_number(row.number), row.code);
  }
  // Reverse lookups return an optional, so an unknown name gives an empty one instead of some
  // default code.
  EXPECT_FALSE(error_from_name("NoSuchError").has_value());
}

TEST(WireEnvelope, ErrorReportTexts) {
  ErrorRecord error = make_error(
      ErrorCode::InvalidParams, "Invalid input parameters",
      {{"MaxResultsCount", {"must be at most 100"}}, {"StatisticName", {"is required", "must be a string"}}});
  // Each message gets its own line with the field name repeated, hence two StatisticName lines,
  // and the last line has no newline after it.
  EXPECT_EQ(error_report("/Client/GetLeaderboard", error),
            "/Client/GetLeaderboard: Invalid input parameters\n"
            "MaxResultsCount: must be at most 100\n"
            "StatisticName: is required\n"
            "StatisticName: must be a string");

  EXPECT_EQ(error_report("/Client/UpdatePlayerStatistics",
                         make_error(ErrorCode::InvalidParams, "Invalid input parameters")),
            "/Client/UpdatePlayerStatistics: Invalid input parameters");

  // An empty message switches the report to another layout, built from HTTP code, status and error
  // name, without the path.
  ErrorRecord silent = make_error(ErrorCode::ServiceUnavailable, "");
  EXPECT_EQ(error_report("/Client/GetLeaderboard", silent),
            "Http Code: 503\nHttp Status: ServiceUnavailable\nError: ServiceUnavailable");
}

TEST(WireEnvelope, ReadReplyDecidesByTheBodysCode) {
  Reply ok = read_reply(200, R"({"code":200,"status":"OK","data":{"DisplayName":"Anna"}})");
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ok.data["DisplayName"], "Anna");

  ErrorRecord sent =
      make_error(ErrorCode::InvalidParams, "Invalid input parameters", {{"Statistics", {"is required"}}});
  Reply failed = read_reply(400, error_body(sent));
  ASSERT_FALSE(failed.ok);
  // Comparing whole records shows that the field details survive error_body and read_reply too.
  EXPECT_EQ(failed.error, sent);

  // An HTTP 200 whose body says otherwise is a failure.
  EXPECT_FALSE(read_reply(200, error_body(sent)).ok);
}

TEST(WireEnvelope, UnreadableBodiesFailWithTheClientsOwnMessage) {
  // The bodies fail at different depths: not JSON, JSON but no object, a code that is text, a
  // success without data, and details that are no list.
  for (const char* body : {"<html>502 Bad Gateway</html>", "", "[]", R"({"code":"200"})", R"({"code":200})",
                           R"({"code":400,"errorDetails":{"x":"not a list"}})"}) {
    Reply reply = read_reply(502, body);
    EXPECT_FALSE(reply.ok) << body;
    EXPECT_EQ(reply.error.error_message, "Failed to parse response") << body;
    // The code comes from the HTTP status passed in, even where the body itself says 200 or 400.
    EXPECT_EQ(reply.error.code, 502);
    EXPECT_EQ(error_report("/Client/GetLeaderboard", reply.error),
              "/Client/GetLeaderboard: Failed to parse response");
  }
}

TEST(WireEnvelope, InvalidParamsNamesTheField) {
  ErrorRecord error = invalid_params(FieldError{"Statistics[0].Value", "must be a 32-bit integer"});
  EXPECT_EQ(error.error, "InvalidParams");
  // Stops the test here if the key is missing, since at() below would throw.
  ASSERT_EQ(error.error_details.count("Statistics[0].Value"), 1u);
  EXPECT_EQ(error.error_details.at("Statistics[0].Value").front(),
            "Statistics[0].Value must be a 32-bit integer");
}

}  // namespace
}  // namespace wire
