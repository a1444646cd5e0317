// The backend client against answers a real server would not give, served raw on loopback:
// how handlers are delivered, what goes on the wire, and every kind of unusable answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/requests.hpp"
#include "tests/online/client_fixture.hpp"
#include "tests/online/raw_http_server.hpp"
#include "wire/envelope.hpp"
#include "wire/records.hpp"

namespace online_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Puts the encoded result into a success envelope under HTTP 200, so a test supplies only the data
// part.
std::string success(const nlohmann::json& data) {
  return RawHttpServer::http_reply(200, wire::success_body(data));
}

// Only the ticket varies between callers, since it is the value that must come back as
// X-Authorization on later requests.
std::string login_success(const std::string& ticket) {
  wire::LoginResult result;
  result.play_fab_id = "A1B2C3";
  result.session_ticket = ticket;
  result.newly_created = true;
  return success(wire::encode(result));
}

// Echoes the requested display name, holding back the answer for a name "slow" until released.
class EchoName {
 public:
  // Runs on the connection's own thread, so the wait for "slow" holds up that one connection while
  // a request sent after it is still answered. A body that does not decode gets a 400, which ends
  // in the test's failure handler.
  std::string operator()(const RawHttpServer::Received& request) {
    auto asked = wire::decode_text<wire::UpdateUserTitleDisplayNameRequest>(request.body);
    if (!asked) return RawHttpServer::http_reply(400, "{}");
    if (asked->display_name == "slow") release_.wait();
    wire::UpdateUserTitleDisplayNameResult result;
    result.display_name = asked->display_name;
    return success(wire::encode(result));
  }
  // Must refer to a live promise before a "slow" request arrives, because waiting on an empty
  // future is undefined. It is public so that the tests can fill it by brace initialisation.
  std::shared_future<void> release_;
};

class HttpBackendRawTest : public ClientFixture {
 protected:
  // Sends GetAccountInfo and steps frames until a handler ran.
  std::optional<platform::BackendError> account_info_failure() {
    // Stays empty if the success handler ran, and also if no handler ran before step_until gave
    // up. The second case is reported by the EXPECT_TRUE below, so callers only need to check
    // has_value().
    std::optional<platform::BackendError> failure;
    bool answered = false;
    client_->GetAccountInfo(
        online::AccountInfoRequest(), [&](const wire::GetAccountInfoResult&) { answered = true; },
        [&](const platform::BackendError& error) {
          failure = error;
          answered = true;
        });
    EXPECT_TRUE(step_until([&] { return answered; }));
    return failure;
  }
};

TEST_F(HttpBackendRawTest, HandlersRunOnTheMainThreadOnlyDuringAFrame) {
  RawHttpServer server(success(wire::encode(wire::GetAccountInfoResult{})));
  connect(server.base_url());
  const std::thread::id main_thread = std::this_thread::get_id();
  int runs = 0;
  std::thread::id ran_on;
  bool ran_in_frame = false;
  client_->GetAccountInfo(
      online::AccountInfoRequest(),
      [&](const wire::GetAccountInfoResult&) {
        ++runs;
        ran_on = std::this_thread::get_id();
        ran_in_frame = engine_.in_frame();
      },
      [&](const platform::BackendError& error) { ADD_FAILURE() << error.Report; });

  // Waits for the answer to be queued without running a frame, so the zero runs checked next show
  // that delivery is tied to frames and not to arrival.
  ASSERT_TRUE(wait_for_queued(1));
  EXPECT_EQ(runs, 0) << "the answer arrived, but no frame has run yet";
  engine_.step(kFrame);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ran_on, main_thread);
  EXPECT_TRUE(ran_in_frame);
  // Three more frames with nothing new queued show that an answer is taken off the queue once
  // delivered and its handler is not run again.
  engine_.run_frames(3, kFrame);
  EXPECT_EQ(runs, 1);
}

TEST_F(HttpBackendRawTest, HandlersRunInTheOrderTheAnswersCompletedNotTheOrderSent) {
  std::promise<void> release;
  EchoName echo{release.get_future().share()};
  // The responder holds echo by reference, so echo has to outlive the server. Being declared
  // first, it is destroyed after the server has joined its threads.
  RawHttpServer server([&echo](const RawHttpServer::Received& request) { return echo(request); });
  connect(server.base_url());
  std::vector<std::string> order;
  auto record = [&](const wire::UpdateUserTitleDisplayNameResult& result) {
    order.push_back(result.display_name);
  };
  auto fail = [](const platform::BackendError& error) { ADD_FAILURE() << error.Report; };

  client_->UpdateUserTitleDisplayName(online::DisplayNameRequest("slow"), record, fail);
  client_->UpdateUserTitleDisplayName(online::DisplayNameRequest("fast"), record, fail);
  // While "slow" is held back, the one queued answer can only be that of "fast", which fixes the
  // order of completion before the release.
  ASSERT_TRUE(wait_for_queued(1));
  release.set_value();
  // Both answers must be queued before the single step below. The order seen then comes from the
  // queue alone and not from which frame an answer happened to reach.
  ASSERT_TRUE(wait_for_queued(2));
  engine_.step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(HttpBackendRawTest, LoginSendsNoTicketAndLaterRequestsCarryTheOneItReturned) {
  int served = 0;
  RawHttpServer server([&served](const RawHttpServer::Received&) {
    // The first request gets the login answer and later ones get account info. The plain counter
    // relies on requests coming one at a time: connections run on separate threads, but the second
    // request is sent only after the login was handled.
    return served++ == 0 ? login_success("ticket-7f3a") : success(wire::encode(wire::GetAccountInfoResult{}));
  });
  connect(server.base_url());
  EXPECT_FALSE(client_->IsClientLoggedIn());

  bool logged_in = false;
  client_->LoginWithCustomID(
      online::LoginRequest("NXC01", "device-1"), [&](const wire::LoginResult&) { logged_in = true; },
      [](const platform::BackendError& error) { ADD_FAILURE() << error.Report; });
  ASSERT_TRUE(wait_for_queued(1));
  EXPECT_FALSE(client_->IsClientLoggedIn()) << "the ticket is taken when the result is handed over";
  ASSERT_TRUE(step_until([&] { return logged_in; }));
  EXPECT_TRUE(client_->IsClientLoggedIn());
  ASSERT_FALSE(account_info_failure().has_value());

  // This is a copy, in the order in which the requests were read completely. As the two calls
  // never overlap, index 0 is the login and index 1 the account request.
  const auto received = server.received();
  ASSERT_EQ(received.size(), 2U);
  EXPECT_EQ(received[0].request_line, "POST /Client/LoginWithCustomID HTTP/1.1");
  EXPECT_EQ(received[1].request_line, "POST /Client/GetAccountInfo HTTP/1.1");
  for (const auto& request : received) {
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
  }
  // An absent header reads as nullopt, while one sent with an empty value would read as an empty
  // string, so this check also rules out a blank ticket header.
  EXPECT_EQ(received[0].header("X-Authorization"), std::nullopt);
  EXPECT_EQ(received[1].header("X-Authorization"), "ticket-7f3a");
  // Comparing parsed JSON ignores key order and spacing but still fails on a missing or an extra
  // field.
  EXPECT_EQ(nlohmann::json::parse(received[0].body),
            nlohmann::json::parse(R"({"TitleId":"NXC01","CustomId":"device-1","CreateAccount":true})"));
}

TEST_F(HttpBackendRawTest, AFailedLoginLeavesTheClientLoggedOut) {
  RawHttpServer server(RawHttpServer::http_reply(
      400, wire::error_body(wire::make_error(wire::ErrorCode::InvalidTitleId, "Invalid title id"))));
  connect(server.base_url());
  std::optional<platform::BackendError> failure;
  client_->LoginWithCustomID(
      online::LoginRequest("NOPE", "device-1"), [](const wire::LoginResult&) { ADD_FAILURE(); },
      [&](const platform::BackendError& error) { failure = error; });
  ASSERT_TRUE(step_until([&] { return failure.has_value(); }));
  EXPECT_EQ(failure->Report, "/Client/LoginWithCustomID: Invalid title id");
  EXPECT_FALSE(client_->IsClientLoggedIn());
}

// One row: the raw bytes sent, then what the failure must hold. http_code is the code expected in
// the failure, which can differ from the status line: an error envelope sent under HTTP 200 is
// expected to give 400.
struct BadAnswer {
  const char* name;
  std::string reply;
  int http_code;
  std::string error;          // the error name
  std::string error_message;  // exact; empty: only its presence is checked
  std::string report;         // exact; empty: "<endpoint>: <ErrorMessage>"
};

// Statistics has two messages on purpose: the report must repeat the field name on a line for
// each, giving "Statistics: first" and then "Statistics: second".
std::string invalid_params_body() {
  return wire::error_body(
      wire::make_error(wire::ErrorCode::InvalidParams, "Invalid input parameters",
                       {{"PlayFabId", {"PlayFabId must be a string"}}, {"Statistics", {"first", "second"}}}));
}

// With an empty message the report has nothing to put after the endpoint, so the table expects the
// other form, with lines for the HTTP code, the status and the error name.
std::string unnamed_error_body() {
  wire::ErrorRecord error = wire::make_error(wire::ErrorCode::ServiceUnavailable, "");
  return wire::error_body(error);
}

// Answers that cannot be parsed keep the HTTP code they came with, 200 or 502, and have no error
// name. The last row has no status line to read, so it expects code 0 and the name
// "ServiceUnavailable".
const BadAnswer kBadAnswers[] = {
    {"text body", RawHttpServer::http_reply(200, "this is not json", "text/plain"), 200, "",
     "Failed to parse response", "/Client/GetAccountInfo: Failed to parse response"},
    {"html error page", RawHttpServer::http_reply(502, "<html>Bad Gateway</html>", "text/html"), 502, "",
     "Failed to parse response", "/Client/GetAccountInfo: Failed to parse response"},
    {"json without code", RawHttpServer::http_reply(200, R"({"data":{}})"), 200, "",
     "Failed to parse response", "/Client/GetAccountInfo: Failed to parse response"},
    {"truncated json", RawHttpServer::http_reply(200, R"({"code":200,"status":"OK","data":{)"), 200, "",
     "Failed to parse response", "/Client/GetAccountInfo: Failed to parse response"},
    {"success without the result's shape",
     RawHttpServer::http_reply(200, R"({"code":200,"status":"OK","data":{"AccountInfo":7}})"), 200, "",
     "Failed to parse response", "/Client/GetAccountInfo: Failed to parse response"},
    {"error envelope with details", RawHttpServer::http_reply(400, invalid_params_body()), 400,
     "InvalidParams", "Invalid input parameters",
     "/Client/GetAccountInfo: Invalid input parameters\nPlayFabId: PlayFabId must be a string\n"
     "Statistics: first\nStatistics: second"},
    {"error envelope without a message", RawHttpServer::http_reply(503, unnamed_error_body()), 503,
     "ServiceUnavailable", "", "Http Code: 503\nHttp Status: ServiceUnavailable\nError: ServiceUnavailable"},
    {"error envelope under HTTP 200", RawHttpServer::http_reply(200, invalid_params_body()), 400,
     "InvalidParams", "Invalid input parameters",
     "/Client/GetAccountInfo: Invalid input parameters\nPlayFabId: PlayFabId must be a string\n"
     "Statistics: first\nStatistics: second"},
    {"bytes that are no HTTP", "garbage\r\n\r\n", 0, "ServiceUnavailable", "", ""},
};

TEST_F(HttpBackendRawTest, EveryUnusableAnswerArrivesAsAFailureWithItsReport) {
  for (const BadAnswer& bad : kBadAnswers) {
    SCOPED_TRACE(bad.name);
    // The server lives for one row only, so connect() has to be called again with the new address
    // before each request.
    RawHttpServer server(bad.reply);
    connect(server.base_url());
    std::optional<platform::BackendError> failure = account_info_failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->ApiEndpoint, "/Client/GetAccountInfo");
    EXPECT_EQ(failure->HttpCode, bad.http_code);
    EXPECT_EQ(failure->Error, bad.error);
    // Code 0, not an empty field in the row, selects the looser check, because the message then
    // comes from the transport. The 503 row also has an empty error_message, but there the
    // failure's message must really be empty.
    if (bad.http_code == 0) {
      EXPECT_FALSE(failure->ErrorMessage.empty());
      EXPECT_EQ(failure->Report, "/Client/GetAccountInfo: " + failure->ErrorMessage);
    } else {
      EXPECT_EQ(failure->ErrorMessage, bad.error_message);
      EXPECT_EQ(failure->Report, bad.report);
    }
  }
}

TEST_F(HttpBackendRawTest, ThrottlingCarriesItsRetryTime) {
  wire::ErrorRecord throttled =
      wire::make_error(wire::ErrorCode::APIClientRequestRateLimitExceeded, "Rate limit exceeded");
  // Set on the record by hand, since make_error is given only the code and the message here. The
  // value has to travel through the envelope to reach RetryAfterSeconds.
  throttled.retry_after_seconds = 12;
  RawHttpServer server(RawHttpServer::http_reply(429, wire::error_body(throttled)));
  connect(server.base_url());
  std::optional<platform::BackendError> failure = account_info_failure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->HttpCode, 429);
  // The status line sent reads "429 Whatever", so this name cannot have been taken from the reason
  // phrase.
  EXPECT_EQ(failure->HttpStatus, "TooManyRequests");
  EXPECT_EQ(failure->ErrorCode, 1199);
  EXPECT_EQ(failure->RetryAfterSeconds, 12);
  EXPECT_EQ(failure->Report, "/Client/GetAccountInfo: Rate limit exceeded");
}

TEST_F(HttpBackendRawTest, NoServerListeningIsAFailureWithHttpCodeZero) {
  connect("http://127.0.0.1:" + std::to_string(unused_loopback_port()));
  std::optional<platform::BackendError> failure;
  client_->LoginWithCustomID(
      online::LoginRequest("NXC01", "device-1"), [](const wire::LoginResult&) { ADD_FAILURE(); },
      [&](const platform::BackendError& error) { failure = error; });
  ASSERT_TRUE(step_until([&] { return failure.has_value(); }));
  EXPECT_EQ(failure->HttpCode, 0);
  EXPECT_EQ(failure->Error, "ServiceUnavailable");
  // Only the host is looked for, as the rest of the text depends on the transport. The report is
  // then checked against whatever message came.
  EXPECT_THAT(failure->ErrorMessage, HasSubstr("127.0.0.1"));
  EXPECT_EQ(failure->Report, "/Client/LoginWithCustomID: " + failure->ErrorMessage);
  EXPECT_FALSE(client_->IsClientLoggedIn());
}

TEST_F(HttpBackendRawTest, AServerThatNeverAnswersFailsAfterTheTimeout) {
  // The lambda refers to the server it is being passed to. That works because it is called only
  // when a request has arrived, and the client learns the port only after construction.
  RawHttpServer silent([&silent](const RawHttpServer::Received&) {
    silent.wait_until_stopped();
    return std::string();
  });
  // The short limit is the client's own. The responder stays blocked until the server is destroyed
  // at the end of the test, so only this limit can end the request.
  connect(silent.base_url(), std::chrono::milliseconds(300));
  std::optional<platform::BackendError> failure = account_info_failure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->HttpCode, 0);
  EXPECT_THAT(failure->ErrorMessage, HasSubstr("timed out"));
  EXPECT_THAT(failure->Report, StartsWith("/Client/GetAccountInfo: "));
}

TEST_F(HttpBackendRawTest, AnAnswerOverTheSizeLimitIsAFailureNotAnAllocation) {
  // The body is 65536 bytes against a limit of 16 * 1024 = 16384. Blanks are not valid JSON
  // either, so the message text is what shows that the size check ended the request and not the
  // parser.
  RawHttpServer server(RawHttpServer::http_reply(200, std::string(64 * 1024, ' ')));
  connect(server.base_url(), std::chrono::seconds(10), 16 * 1024);
  std::optional<platform::BackendError> failure = account_info_failure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->HttpCode, 0);
  EXPECT_THAT(failure->ErrorMessage, HasSubstr("larger than 16384 bytes"));
}

TEST_F(HttpBackendRawTest, DestroyingTheClientWithARequestInFlightRunsNoHandler) {
  RawHttpServer silent([&silent](const RawHttpServer::Received&) {
    silent.wait_until_stopped();
    return std::string();
  });
  connect(silent.base_url());
  bool ran = false;
  client_->GetAccountInfo(
      online::AccountInfoRequest(), [&](const wire::GetAccountInfoResult&) { ran = true; },
      [&](const platform::BackendError&) { ran = true; });
  // received() grows only after a whole request was read, so this wait makes sure that
  // disconnect() meets a request the server is holding unanswered. The deadline turns a request
  // that never arrives into a failed assertion instead of an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
  while (silent.received().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(silent.received().size(), 1U);
  disconnect();
  // Frames are what deliver queued answers, so several are run to give a leftover handler the
  // chance to show itself.
  engine_.run_frames(5, kFrame);
  EXPECT_FALSE(ran);
}

TEST_F(HttpBackendRawTest, DestroyingTheClientDropsAnswersAlreadyQueuedForTheMainThread) {
  RawHttpServer server(success(wire::encode(wire::GetAccountInfoResult{})));
  connect(server.base_url());
  bool ran = false;
  client_->GetAccountInfo(
      online::AccountInfoRequest(), [&](const wire::GetAccountInfoResult&) { ran = true; },
      [&](const platform::BackendError&) { ran = true; });
  // No frame may run between this wait and disconnect(), or the answer would be delivered normally
  // and the test would prove nothing about dropping it.
  ASSERT_TRUE(wait_for_queued(1));
  disconnect();
  engine_.run_frames(2, kFrame);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace online_test
