// GetAccountInfo shows a player's login times and custom id record to that player only; other
// players see the account's id, creation and display name.
#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

struct AskCase {
  const char* name;
  bool by_own_id;    // the caller asks by its own PlayFabId rather than leaving it out
  bool of_another;   // the caller asks for the other player's account
};

void PrintTo(const AskCase& c, std::ostream* out) { *out << c.name; }

class AccountInfoPrivacy : public ContractFixture, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AccountInfoPrivacy, LoginTimesOnlyForTheAccountsOwnPlayer) {
  const AskCase& c = GetParam();
  start();
  login("device-anna");
  clock_.advance(std::chrono::hours(3));
  Login anna = login("device-anna");  // a second login, so the last differs from the first
  Login ben = login("device-ben");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);

  // Anna's record as she sees it herself.
  HttpResult mine = account_info(anna.ticket, std::nullopt);
  ASSERT_EQ(mine.status, 200) << mine.body;
  const json& own_title = mine.json["data"]["AccountInfo"]["TitleInfo"];
  ASSERT_TRUE(own_title["LastLogin"].is_string()) << mine.body;
  ASSERT_TRUE(own_title["FirstLogin"].is_string()) << mine.body;
  std::string last_login = own_title["LastLogin"];
  ASSERT_NE(own_title["FirstLogin"], last_login) << mine.body;

  const Login& caller = c.of_another ? ben : anna;
  std::optional<std::string> asked;
  if (c.by_own_id || c.of_another) asked = anna.play_fab_id;
  HttpResult result = account_info(caller.ticket, asked);
  ASSERT_EQ(result.status, 200) << result.body;
  const json& info = result.json["data"]["AccountInfo"];
  const json& title = info["TitleInfo"];
  EXPECT_EQ(info["PlayFabId"], anna.play_fab_id);
  EXPECT_EQ(info["Created"], mine.json["data"]["AccountInfo"]["Created"]);
  EXPECT_EQ(title["DisplayName"], "Anna");
  EXPECT_EQ(title["Created"], info["Created"]);

  bool personal = !c.of_another;
  EXPECT_EQ(info.contains("CustomIdInfo"), personal) << result.body;
  EXPECT_EQ(title.contains("FirstLogin"), personal) << result.body;
  EXPECT_EQ(title.contains("LastLogin"), personal) << result.body;
  // Nor under another name anywhere in the answer.
  EXPECT_EQ(result.body.find(last_login) != std::string::npos, personal) << result.body;
  if (personal) {
    EXPECT_EQ(title["FirstLogin"], own_title["FirstLogin"]);
    EXPECT_EQ(title["LastLogin"], last_login);
  }
}

INSTANTIATE_TEST_SUITE_P(Askers, AccountInfoPrivacy,
                         ::testing::Values(AskCase{"OwnWithoutId", false, false},
                                           AskCase{"OwnById", true, false},
                                           AskCase{"AnotherPlayers", false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace backend::testing
