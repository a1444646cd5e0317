// One log line per request with its id, operation, status and duration, and never a
// credential: no session ticket, entity token or custom identifier, even when a client sends
// them where they do not belong.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/server/calls.hpp"

namespace server_testing {
namespace {

// Picks the request lines out of the fixture's log, in their order, so that the server's other
// messages disturb neither the counts nor the positions the tests below rely on.
class RequestLogLines : public backend::testing::ServerFixture {
 protected:
  std::vector<std::string> request_lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : log_lines()) {
      // rfind from position 0 can match only at the very start, so a line that merely mentions a
      // request further in is left out.
      if (line.rfind("request ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(RequestLogLines, EachRequestHasIdOperationStatusAndDuration) {
  start();
  const std::string custom_id = "custom-id-7f3a9c";
  HttpResult login =
      call("LoginWithCustomID", {{"TitleId", "NXC01"}, {"CustomId", custom_id}, {"CreateAccount", true}},
           std::nullopt);
  ASSERT_EQ(login.status, 200) << login.body;
  std::string ticket = login.json["data"]["SessionTicket"];
  std::string token = login.json["data"]["EntityToken"]["EntityToken"];
  ASSERT_EQ(call("UpdatePlayerStatistics",
                 {{"Statistics", {{{"StatisticName", "HighScore"}, {"Value", 12}}}}}, ticket)
                .status,
            200);
  ASSERT_EQ(call("GetPlayerProfile", nlohmann::json::object(), ticket).status, 200);
  EXPECT_EQ(call("GetLeaderboard", {{"StatisticName", "Nope"}}, ticket).status, 400);
  // One added character is enough to spoil the ticket, so this call ends in 401, while the bad
  // argument under a good ticket above ends in 400.
  EXPECT_EQ(call("GetAccountInfo", nlohmann::json::object(), ticket + "0").status, 401);

  struct Expected {
    const char* operation;
    int status;
  };
  const std::vector<Expected> expected{{"LoginWithCustomID", 200},
                                       {"UpdatePlayerStatistics", 200},
                                       {"GetPlayerProfile", 200},
                                       {"GetLeaderboard", 400},
                                       {"GetAccountInfo", 401}};
  std::vector<std::string> lines = request_lines();
  // Must stop the test on a mismatch: the loop reads expected by the line's index, and a sixth
  // line would read past its end.
  ASSERT_EQ(lines.size(), expected.size());
  // The .* leaves room for more fields after the status, and the $ makes the duration the last
  // thing on the line.
  const std::regex form(R"(request id=(\d+) op=(\w+) status=(\d+) .*duration_us=(\d+)$)");
  std::set<std::string> ids;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[i], match, form));
    ids.insert(match[1]);
    EXPECT_EQ(match[2], expected[i].operation);
    EXPECT_EQ(match[3], std::to_string(expected[i].status));
  }
  EXPECT_EQ(ids.size(), lines.size()) << "request ids repeat";
}

TEST_F(RequestLogLines, CarryNoCredentials) {
  start();
  const std::string custom_id = "secret-device-5e1d";
  HttpResult login =
      call("LoginWithCustomID", {{"TitleId", "NXC01"}, {"CustomId", custom_id}, {"CreateAccount", true}},
           std::nullopt);
  ASSERT_EQ(login.status, 200) << login.body;
  std::string ticket = login.json["data"]["SessionTicket"];
  std::string token = login.json["data"]["EntityToken"]["EntityToken"];
  call("GetPlayerProfile", {{"ProfileConstraints", {{"ShowStatistics", true}}}}, ticket);
  call("GetAccountInfo", nlohmann::json::object(), ticket);
  // Credentials where they do not belong: in a path, a malformed body, a wrong header value.
  client_->send("POST", "/Client/" + custom_id, "{}", ticket);
  client_->send("POST", "/Client/LoginWithCustomID", "{\"CustomId\": \"" + custom_id + "\", ", std::nullopt);
  call("GetAccountInfo", nlohmann::json::object(), token);
  call("LoginWithCustomID", {{"TitleId", "WRONG"}, {"CustomId", custom_id}}, std::nullopt);
  call("UpdateUserTitleDisplayName", {{"DisplayName", custom_id + custom_id + custom_id}}, ticket);

  std::vector<std::string> lines = log_lines();
  // Eight requests were sent, counting the login. Without this floor a log that lacked them would
  // pass the searches below, which only look for absence.
  ASSERT_GE(request_lines().size(), 8u);
  // Goes through the whole log, not just the request lines, since another message could carry a
  // credential too.
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find(custom_id), std::string::npos);
    EXPECT_EQ(line.find(ticket), std::string::npos);
    EXPECT_EQ(line.find(token), std::string::npos);
    // Nor a recognisable part of one.
    EXPECT_EQ(line.find(ticket.substr(0, 16)), std::string::npos);
    // Sixteen leading characters also catch a shortened credential. An empty token would be found
    // at position 0 and fail, so the check can't pass for want of a token.
    EXPECT_EQ(line.find(token.substr(0, 16)), std::string::npos);
  }
}

}  // namespace
}  // namespace server_testing
