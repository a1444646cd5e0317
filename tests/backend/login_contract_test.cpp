// LoginWithCustomID: the result's shape, accounts keyed by title and custom identifier, and
// the tickets it hands out.
#include <regex>

#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Used with regex_match, so the whole text must fit: UTC with a final Z, and an optional fraction
// of one to three digits. "2024-01-02T03:04:05.6Z" fits; an offset such as "+00:00" does not. Only
// the digit counts are checked, so a month of 99 would pass.
const std::regex kIso8601(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,3})?Z)");

// The type is tested first because get<std::string>() throws on a value that is not a string; a
// missing field, read as null, thus gives false.
bool is_time(const json& value) {
  return value.is_string() && std::regex_match(value.get<std::string>(), kIso8601);
}

json login_body(const std::string& title, const std::string& custom_id, bool create) {
  return {{"TitleId", title}, {"CustomId", custom_id}, {"CreateAccount", create}};
}

class LoginContract : public ContractFixture {};

// Checks the type of each container with ASSERT before reading inside it, so a wrong shape ends
// the test with the body printed instead of an exception from the JSON library.
TEST_F(LoginContract, ResultHasTheWireShape) {
  start();
  HttpResult result = call("LoginWithCustomID", login_body("NXC01", "device-1", true), std::nullopt);
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(result.json["code"], 200);
  EXPECT_EQ(result.json["status"], "OK");
  const json& data = result.json["data"];
  ASSERT_TRUE(data.is_object()) << result.body;
  ASSERT_TRUE(data["PlayFabId"].is_string());
  EXPECT_FALSE(data["PlayFabId"].get<std::string>().empty());
  ASSERT_TRUE(data["SessionTicket"].is_string());
  EXPECT_FALSE(data["SessionTicket"].get<std::string>().empty());
  EXPECT_EQ(data["NewlyCreated"], true);
  // The first login has no earlier one to report.
  EXPECT_FALSE(data.contains("LastLoginTime")) << result.body;
  const json& token = data["EntityToken"];
  ASSERT_TRUE(token.is_object()) << result.body;
  EXPECT_TRUE(token["EntityToken"].is_string());
  EXPECT_TRUE(is_time(token["TokenExpiration"])) << token;
  // The entity in the token is the player itself, so both ids must be equal.
  EXPECT_EQ(token["Entity"]["Id"], data["PlayFabId"]);
  EXPECT_TRUE(token["Entity"]["Type"].is_string());
  // The ticket names no credential.
  EXPECT_EQ(data["SessionTicket"].get<std::string>().find("device-1"), std::string::npos);
}

// Follows one account through three logins. The second must report the time of the first, and the
// third shows that CreateAccount set to false matters only when there is no account to find.
TEST_F(LoginContract, SecondLoginFindsTheSameAccount) {
  start();
  Login first = login("device-1");
  EXPECT_TRUE(first.newly_created);
  // Kept from before the second login, which replaces LastLogin; the checks below need the old
  // value.
  json first_login =
      account_info(first.ticket, std::nullopt).json["data"]["AccountInfo"]["TitleInfo"]["LastLogin"];
  // Moves the test's clock so the two logins have different times; otherwise LastLogin could equal
  // the earlier one and the EXPECT_NE below would fail.
  clock_.advance(std::chrono::minutes(5));
  HttpResult again = call("LoginWithCustomID", login_body("NXC01", "device-1", true), std::nullopt);
  ASSERT_EQ(again.status, 200) << again.body;
  const json& data = again.json["data"];
  EXPECT_EQ(data["NewlyCreated"], false);
  EXPECT_EQ(data["PlayFabId"], first.play_fab_id);
  EXPECT_NE(data["SessionTicket"], first.ticket);
  // The login before this one.
  EXPECT_TRUE(is_time(data["LastLoginTime"])) << again.body;
  EXPECT_EQ(data["LastLoginTime"], first_login);
  // Read with the first ticket after a second one was issued, so this also needs the older ticket
  // to keep working. LastLogin has moved on by now, while FirstLogin still holds the time of the
  // first login.
  json title_info = account_info(first.ticket, std::nullopt).json["data"]["AccountInfo"]["TitleInfo"];
  EXPECT_NE(title_info["LastLogin"], first_login);
  EXPECT_EQ(title_info["FirstLogin"], first_login);

  // Without CreateAccount an existing account still logs in.
  HttpResult without = call("LoginWithCustomID", login_body("NXC01", "device-1", false), std::nullopt);
  ASSERT_EQ(without.status, 200) << without.body;
  EXPECT_EQ(without.json["data"]["PlayFabId"], first.play_fab_id);
  EXPECT_EQ(without.json["data"]["NewlyCreated"], false);

  // Both tickets act for the one player.
  for (const std::string& ticket : {first.ticket, data["SessionTicket"].get<std::string>()}) {
    HttpResult info = account_info(ticket, std::nullopt);
    ASSERT_EQ(info.status, 200) << info.body;
    EXPECT_EQ(info.json["data"]["AccountInfo"]["PlayFabId"], first.play_fab_id);
  }
}

// Custom identifiers are compared exactly: "device-a" and "DEVICE-A" differ only in case and must
// still give two players.
TEST_F(LoginContract, DifferentCustomIdsAreDifferentAccounts) {
  start();
  Login a = login("device-a");
  Login b = login("device-b");
  Login a_upper = login("DEVICE-A");
  EXPECT_TRUE(b.newly_created);
  EXPECT_TRUE(a_upper.newly_created);
  EXPECT_NE(a.play_fab_id, b.play_fab_id);
  EXPECT_NE(a.play_fab_id, a_upper.play_fab_id);
}

// Runs the server three times over the same records: as NXC01, as NXC02, then as NXC01 again.
// "device-1" must be new under the second title and found again under the first, so the title is
// part of the account's key.
TEST_F(LoginContract, AnotherTitleKeepsItsOwnAccounts) {
  start();
  Login first = login("device-1");
  stop();

  // The same records served under another title identifier.
  title_text_ = game_title({{"TitleId", "NXC02"}});
  start();
  HttpResult other = call("LoginWithCustomID", login_body("NXC02", "device-1", true), std::nullopt);
  ASSERT_EQ(other.status, 200) << other.body;
  EXPECT_EQ(other.json["data"]["NewlyCreated"], true);
  EXPECT_NE(other.json["data"]["PlayFabId"], first.play_fab_id);
  // This server does not answer for the first title.
  expect_error(call("LoginWithCustomID", login_body("NXC01", "device-1", true), std::nullopt),
               "LoginWithCustomID",
               {400, "InvalidTitleId", 1004, "/Client/LoginWithCustomID: Invalid title id"});
  stop();

  // Back to the default title text, set before start() as above. The login must find the first
  // account, which shows that the run under NXC02 neither replaced nor removed it.
  title_text_ = game_title();
  start();
  Login back = login("device-1");
  EXPECT_FALSE(back.newly_created);
  EXPECT_EQ(back.play_fab_id, first.play_fab_id);
}

// The refusal alone would not show that the records are untouched, so the test logs in again with
// the same identifier, this time creating: newly_created would be false if the refused login had
// left an account behind.
TEST_F(LoginContract, NoAccountWithoutCreateAccount) {
  start();
  HttpResult result = call("LoginWithCustomID", login_body("NXC01", "device-1", false), std::nullopt);
  expect_error(result, "LoginWithCustomID",
               {400, "AccountNotFound", 1001, "/Client/LoginWithCustomID: User not found"});
  // Nothing was created by the refused login.
  EXPECT_TRUE(login("device-1").newly_created);
}

TEST_F(LoginContract, ShippedTitleFileServes) {
  title_text_ = read_file(NEXTCARD_TITLE_FILE);
  // An empty text here means the file could not be read or has no content, so the test stops
  // before starting a server with it.
  ASSERT_FALSE(title_text_.empty());
  start();
  Login player = login("device-1");
  // Every statistic the game posts for a player in Antigua and Barbuda is accepted.
  post_statistics(player.ticket, {{"HighScore", 9},
                                  {"HighScore1", 4},
                                  {"HighScore2", 3},
                                  {"HighScore3", 2},
                                  {"Antigua and Barbuda", 9}});
  // The board named after the country holds this one player, so its single entry must carry the 9
  // posted under that name, not one of the other values.
  HttpResult board = leaderboard(player.ticket, "Antigua and Barbuda", 0, 100);
  ASSERT_EQ(board.status, 200) << board.body;
  ASSERT_EQ(board.json["data"]["Leaderboard"].size(), 1u);
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["StatValue"], 9);
}

}  // namespace
}  // namespace backend::testing
