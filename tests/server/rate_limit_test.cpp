// Over the title's limits the server answers 429 in the throttling form, changes nothing, and
// lets the caller back in once the window has refilled (the test moves the server's clock).
#include <gtest/gtest.h>

#include "tests/server/calls.hpp"

namespace server_testing {
namespace {

using std::chrono::seconds;

// The whole seconds the answer says to wait, after checking it is the throttling form.
int expect_throttled(const HttpResult& result) {
  EXPECT_EQ(result.status, 429) << result.body;
  // The defaults given to value() differ from what is expected, so a missing field fails the check
  // instead of throwing.
  EXPECT_EQ(result.json.value("code", 0), 429) << result.body;
  EXPECT_EQ(result.json.value("status", ""), "TooManyRequests");
  EXPECT_EQ(result.json.value("error", ""), "APIClientRequestRateLimitExceeded");
  EXPECT_EQ(result.json.value("errorCode", 0), 1199);
  // A missing field reads as 0 and fails the next check. The upper bound is 60 because the limits
  // are per minute, so even an allowance of one is back within that time.
  int wait = result.json.value("retryAfterSeconds", 0);
  EXPECT_GT(wait, 0) << result.body;
  EXPECT_LE(wait, 60) << result.body;
  // The header and the body must name the same wait, as a client may follow either.
  auto header = result.headers.find("retry-after");
  EXPECT_TRUE(header != result.headers.end() && header->second == std::to_string(wait)) << result.body;
  return wait;
}

class RateLimits : public backend::testing::ServerFixture {
 protected:
  // Puts the two limits into the title and then starts the server, so a test must change any other
  // setting before calling this. A limit of 0 is off, which lets a test exercise the other one
  // alone.
  void start_with(int logins_per_minute, int requests_per_minute) {
    title_text_ = backend::testing::title_json({{"HighScore", "Max", true}},
                                               {{"RateLimits",
                                                 {{"LoginsPerMinutePerAddress", logins_per_minute},
                                                  {"RequestsPerMinutePerPlayer", requests_per_minute}}}});
    start();
  }

  HttpResult login_from(TestClient& client, const std::string& custom_id, bool create = true) {
    // The namespace is spelled out because the fixture has its own call, which would hide the free
    // function that takes a client.
    return server_testing::call(client, "LoginWithCustomID",
                                {{"TitleId", "NXC01"}, {"CustomId", custom_id}, {"CreateAccount", create}});
  }
};

TEST_F(RateLimits, LoginsAreLimitedPerAddress) {
  start_with(3, 0);
  TestClient first(base_url(), "127.0.0.2");
  TestClient second(base_url(), "127.0.0.3");
  // Three different players share one allowance here, which shows that logins are counted by
  // address and not by account.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login_from(first, "burst-" + std::to_string(i)).status, 200);
  int wait = expect_throttled(login_from(first, "one-too-many"));
  EXPECT_EQ(wait, 20);  // three a minute: one token every twenty seconds
  // Another address has its own allowance.
  EXPECT_EQ(login_from(second, "elsewhere").status, 200);

  // After 19 of the 20 seconds the login is still refused. One second later it passes, so the
  // refused attempt in between did not push the refill back.
  clock_.advance(seconds(wait - 1));
  expect_throttled(login_from(first, "one-too-many"));
  clock_.advance(seconds(1));
  EXPECT_EQ(login_from(first, "burst-0").status, 200);
  // The throttled logins made no account.
  clock_.advance(seconds(60));
  // A minute's refill makes sure this login isn't throttled itself. With CreateAccount false it
  // can only find an existing account, so the error proves that the refused attempts created none.
  EXPECT_EQ(backend::testing::error_of(login_from(first, "one-too-many", false)), "AccountNotFound");
}

TEST_F(RateLimits, ThroughTheTrustedProxyEachForwardedClientHasItsOwnAllowance) {
  // Must match the address the proxy client connects from below, and be set before the server
  // starts.
  settings_.trusted_proxy = "127.0.0.5";
  start_with(2, 0);
  TestClient proxy(base_url(), "127.0.0.5");
  auto login_for = [&](const std::string& client_address) {
    nlohmann::json body = {
        {"TitleId", "NXC01"}, {"CustomId", "behind-" + client_address}, {"CreateAccount", true}};
    return proxy.send("POST", "/Client/LoginWithCustomID", body.dump(), std::nullopt,
                      {"X-Forwarded-For: " + client_address});
  };
  // All six logins arrive from 127.0.0.5. Counted by connection, the third would already be
  // refused; counted by forwarded address, each client gets two and loses its own third.
  for (const char* client_address : {"10.0.0.1", "10.0.0.2"}) {
    SCOPED_TRACE(client_address);
    EXPECT_EQ(login_for(client_address).status, 200);
    EXPECT_EQ(login_for(client_address).status, 200);
    expect_throttled(login_for(client_address));
  }
}

TEST_F(RateLimits, AFullWindowRestoresTheWholeBurst) {
  start_with(3, 0);
  TestClient client(base_url(), "127.0.0.2");
  // A minute brings back three tokens. The second round checks both sides: three logins pass
  // again, and the fourth is refused again, so the refill gives no more than the burst.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login_from(client, "player").status, 200);
    expect_throttled(login_from(client, "player"));
    clock_.advance(seconds(60));
  }
}

class RequestLimits : public RateLimits, public ::testing::WithParamInterface<const char*> {
 protected:
  // A valid body for each operation that needs a ticket.
  static nlohmann::json body_for(const std::string& operation, int value) {
    // The value ends up in what the two writing operations store, so a call sent with 99 can be
    // recognised afterwards. The reading operations ignore it.
    if (operation == "UpdatePlayerStatistics")
      return {{"Statistics", {{{"StatisticName", "HighScore"}, {"Value", value}}}}};
    if (operation == "UpdateUserTitleDisplayName") return {{"DisplayName", "Name" + std::to_string(value)}};
    if (operation == "GetLeaderboard" || operation == "GetLeaderboardAroundPlayer")
      return {{"StatisticName", "HighScore"}, {"MaxResultsCount", 5}};
    return nlohmann::json::object();
  }
};

TEST_P(RequestLimits, OperationsAreLimitedPerPlayer) {
  const std::string operation = GetParam();
  // Logins are unlimited here, so the two below can't be what gets throttled; each player has five
  // requests a minute.
  start_with(0, 5);
  Login busy = login("busy-" + operation);
  Login calm = login("calm-" + operation);
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(call(operation, body_for(operation, i), busy.ticket).status, 200) << i;
  int wait = expect_throttled(call(operation, body_for(operation, 99), busy.ticket));
  // Five a minute is one token every 60 / 5 = 12 seconds.
  EXPECT_EQ(wait, 12);
  // Another player is not held back by this one.
  EXPECT_EQ(call(operation, body_for(operation, 7), calm.ticket).status, 200);

  clock_.advance(seconds(wait));
  // After 12 seconds one token is back, and this request spends it. The minute that follows
  // refills the allowance for reading the profile.
  HttpResult account = call("GetAccountInfo", nlohmann::json::object(), busy.ticket);
  ASSERT_EQ(account.status, 200) << account.body;
  // The throttled call changed nothing.
  clock_.advance(seconds(60));
  nlohmann::json found = profile(*client_, busy.ticket);
  EXPECT_NE(found.value("DisplayName", ""), "Name99");
  // The accepted calls posted 1 to 5, and HighScore keeps the maximum, so a 99 that had slipped
  // through would have replaced them and show here.
  for (const nlohmann::json& statistic : found.value("Statistics", nlohmann::json::array())) {
    EXPECT_NE(statistic["Value"], 99);
  }
}

// The parameter is a plain C string, so the name generator turns it into a std::string; the
// operation names are valid as test names.
INSTANTIATE_TEST_SUITE_P(Operations, RequestLimits,
                         ::testing::Values("GetPlayerProfile", "UpdateUserTitleDisplayName",
                                           "UpdatePlayerStatistics", "GetLeaderboard",
                                           "GetLeaderboardAroundPlayer", "GetAccountInfo"),
                         [](const auto& test) { return std::string(test.param); });

TEST_F(RateLimits, ZeroMeansNoLimit) {
  start_with(0, 0);
  Login player = login("unlimited");
  // The test's clock isn't moved during the loop, so no refill can explain the 300 requests and
  // 300 logins that pass. ASSERT stops at the first refusal instead of reporting hundreds.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(call("GetAccountInfo", nlohmann::json::object(), player.ticket).status, 200) << i;
    ASSERT_EQ(
        call("LoginWithCustomID", {{"TitleId", "NXC01"}, {"CustomId", "unlimited"}}, std::nullopt).status,
        200)
        << i;
  }
}

}  // namespace
}  // namespace server_testing
