// GetPlayerProfile, UpdateUserTitleDisplayName and GetAccountInfo: result shapes, what each
// constraint shows, display-name rules and what is shown of other players.
#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

class AccountContract : public ContractFixture {};

// The flags do double duty: they are what the request asks for and also which parts the answer
// must contain.
struct ConstraintCase {
  const char* name;
  bool display_name;
  bool locations;
  bool statistics;
};

// GoogleTest finds this overload through the argument's namespace when it prints a parameter;
// without it a failing case would show the struct's raw bytes.
void PrintTo(const ConstraintCase& c, std::ostream* out) { *out << c.name; }

class ProfileConstraintContract : public ContractFixture,
                                  public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(ProfileConstraintContract, EachPartOnlyWhenAskedFor) {
  const ConstraintCase& c = GetParam();
  start();
  // The player is given a name and statistics, and the login supplies a location, so a part
  // missing from the answer is missing because it was not asked for.
  Login player = login("device-1");
  ASSERT_EQ(rename(player.ticket, "Anna").status, 200);
  post_statistics(player.ticket, {{"HighScore", 12}, {"United States", 12}});

  // No player identifier is passed, and the answer is then the caller's own profile, as the
  // PlayerId check confirms.
  HttpResult result = profile(player.ticket, std::nullopt, shown(c.display_name, c.locations, c.statistics));
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(result.json["code"], 200);
  const json& p = result.json["data"]["PlayerProfile"];
  ASSERT_TRUE(p.is_object()) << result.body;
  // These two identifiers are expected under every constraint, even when no flag is set.
  EXPECT_EQ(p["PlayerId"], player.play_fab_id);
  EXPECT_EQ(p["TitleId"], "NXC01");
  // Checks presence in both directions: a part that was not asked for must be absent as a key, not
  // present with a null or an empty value.
  EXPECT_EQ(p.contains("DisplayName"), c.display_name) << result.body;
  EXPECT_EQ(p.contains("Locations"), c.locations) << result.body;
  EXPECT_EQ(p.contains("Statistics"), c.statistics) << result.body;
  if (c.display_name) {
    EXPECT_EQ(p["DisplayName"], "Anna");
  }
  if (c.locations) {
    ASSERT_EQ(p["Locations"].size(), 1u) << result.body;
    EXPECT_EQ(p["Locations"][0]["CountryCode"], "US");
  }
  if (c.statistics) {
    // Listed by name, each with its value and version.
    EXPECT_EQ(p["Statistics"], json::parse(R"([{"Name":"HighScore","Value":12,"Version":0},
                                               {"Name":"United States","Value":12,"Version":0}])"));
  }
}

// "Nothing" still expects an answer of 200 with a profile object. The single-flag cases show that
// no flag brings in another part, and the last two show that flags add up.
INSTANTIATE_TEST_SUITE_P(Constraints, ProfileConstraintContract,
                         ::testing::Values(ConstraintCase{"Nothing", false, false, false},
                                           ConstraintCase{"DisplayNameOnly", true, false, false},
                                           ConstraintCase{"LocationsOnly", false, true, false},
                                           ConstraintCase{"StatisticsOnly", false, false, true},
                                           ConstraintCase{"NameAndLocations", true, true, false},
                                           ConstraintCase{"Everything", true, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Ben asks with his own ticket for Anna's identifier. He must get her name and score, not his own,
// which he never set.
TEST_F(AccountContract, ProfileOfAnotherPlayerByPlayFabId) {
  start();
  Login anna = login("device-anna");
  Login ben = login("device-ben");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  post_statistics(anna.ticket, {{"HighScore", 3}});
  HttpResult result = profile(ben.ticket, anna.play_fab_id);
  ASSERT_EQ(result.status, 200) << result.body;
  const json& p = result.json["data"]["PlayerProfile"];
  EXPECT_EQ(p["PlayerId"], anna.play_fab_id);
  EXPECT_EQ(p["DisplayName"], "Anna");
  EXPECT_EQ(p["Statistics"][0]["Value"], 3);

  // This identifier belongs to neither player, and the read must fail with an error instead of an
  // empty profile.
  expect_error(profile(ben.ticket, std::string("0123456789ABCDEF")), "GetPlayerProfile",
               {400, "AccountNotFound", 1001, "/Client/GetPlayerProfile: User not found"});
}

// The two kinds of absence differ: a name never set is left out of the profile, while statistics
// never posted come back as an empty array. The login itself already gives one location.
TEST_F(AccountContract, ProfileOfANewPlayerHasEmptyLists) {
  start();
  Login player = login("device-1");
  HttpResult result = profile(player.ticket, std::nullopt);
  ASSERT_EQ(result.status, 200) << result.body;
  const json& p = result.json["data"]["PlayerProfile"];
  EXPECT_FALSE(p.contains("DisplayName")) << result.body;
  EXPECT_EQ(p["Statistics"], json::array());
  EXPECT_EQ(p["Locations"].size(), 1u);
}

// The same device logs in under US, then DE, then US again, across restarts of the server. The
// result must be DE, US: the repeated country moves to the end instead of being listed twice.
TEST_F(AccountContract, LocationsListEachCountryOnceMostRecentLast) {
  start();
  Login first = login("device-1");
  for (const char* country : {"DE", "US"}) {
    stop();
    // Changed between stop and start, so each login runs on a server started with the new country.
    settings_.default_country = country;
    start();
    login("device-1");
  }
  // One more login under US, which must not add a third entry.
  HttpResult result = profile(login("device-1").ticket, std::nullopt);
  ASSERT_EQ(result.status, 200) << result.body;
  const json& locations = result.json["data"]["PlayerProfile"]["Locations"];
  ASSERT_EQ(locations.size(), 2u) << result.body;
  EXPECT_EQ(locations[0]["CountryCode"], "DE");
  EXPECT_EQ(locations[1]["CountryCode"], "US");
  // The account has to survive the restarts; a new account for the same device would make the
  // location list meaningless.
  EXPECT_EQ(first.play_fab_id, result.json["data"]["PlayerProfile"]["PlayerId"]);
}

TEST_F(AccountContract, WithoutADefaultCountryTheTitleNamesOne) {
  // The title text is set before start. The test sets no country in the server settings, so DE
  // comes from the title's own DefaultCountryCode.
  title_text_ = game_title({{"DefaultCountryCode", "DE"}});
  start();
  HttpResult result = profile(login("device-1").ticket, std::nullopt);
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(result.json["data"]["PlayerProfile"]["Locations"], json::parse(R"([{"CountryCode":"DE"}])"));
}

// One refused flag fails the whole request: the caller gets a 400, not a profile with the refused
// part left out.
TEST_F(AccountContract, ConstraintsTheTitleDoesNotAllowAreRefused) {
  title_text_ = game_title({{"ClientProfileOptions", {{"ShowLocations", false}}}});
  start();
  Login player = login("device-1");
  // The display name asked for here is allowed, so the second line of the message names
  // ShowLocations alone.
  expect_error(profile(player.ticket, std::nullopt, shown(true, true, false)), "GetPlayerProfile",
               {400, "RequestViewConstraintParamsNotAllowed", 1303,
                "/Client/GetPlayerProfile: Requested view constraints are not allowed by the title\n"
                "ProfileConstraints.ShowLocations: is not allowed for clients of this title"});
  // Flags the title has no option for are refused too; false flags ask for nothing.
  json avatar = shown(true, false, true);
  avatar["ShowAvatarUrl"] = true;
  // Also a flag outside the title's options, but false, so the expected message does not mention
  // it.
  avatar["ShowBannedUntil"] = false;
  expect_error(profile(player.ticket, std::nullopt, avatar), "GetPlayerProfile",
               {400, "RequestViewConstraintParamsNotAllowed", 1303,
                "/Client/GetPlayerProfile: Requested view constraints are not allowed by the title\n"
                "ProfileConstraints.ShowAvatarUrl: is not allowed for clients of this title"});
  // The same player and title succeed once every flag asked for is allowed, which ties the
  // refusals above to the flags.
  EXPECT_EQ(profile(player.ticket, std::nullopt, shown(true, false, true)).status, 200);
  // A leaderboard read asking for the refused part fails the same way.
  HttpResult board = leaderboard(player.ticket, "HighScore", 0, 10);
  EXPECT_EQ(error_of(board), "RequestViewConstraintParamsNotAllowed");
}

TEST_F(AccountContract, RenameAnswersTheNewName) {
  start();
  Login player = login("device-1");
  HttpResult result = rename(player.ticket, "Anna");
  ASSERT_EQ(result.status, 200) << result.body;
  // Compares the whole data object, so an additional field in the answer would fail the test.
  EXPECT_EQ(result.json["data"], json({{"DisplayName", "Anna"}}));
  // Renaming to one's own name is no clash.
  EXPECT_EQ(rename(player.ticket, "Anna").status, 200);
  // A real change of name, read back through the profile to show that it was stored and not merely
  // echoed.
  ASSERT_EQ(rename(player.ticket, "Anna2").status, 200);
  EXPECT_EQ(profile(player.ticket, std::nullopt).json["data"]["PlayerProfile"]["DisplayName"], "Anna2");
}

struct NameCase {
  const char* name;
  // Holds its own string because some names are built at run time, such as 25 or 26 repeated
  // letters.
  std::string display_name;
  bool accepted;
};

// Prints the case's label instead of the name under test, which may be empty or very long.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class DisplayNameLength : public ContractFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DisplayNameLength, ThreeToTwentyFiveCharacters) {
  const NameCase& c = GetParam();
  start();
  Login player = login("device-1");
  // A valid name is in place first, so that a refused rename has an old value to leave untouched.
  ASSERT_EQ(rename(player.ticket, "Before").status, 200);
  HttpResult result = rename(player.ticket, c.display_name);
  if (c.accepted) {
    ASSERT_EQ(result.status, 200) << result.body;
    EXPECT_EQ(result.json["data"]["DisplayName"], c.display_name);
  } else {
    expect_error(result, "UpdateUserTitleDisplayName",
                 {400, "InvalidParams", 1000,
                  "/Client/UpdateUserTitleDisplayName: Invalid input parameters\n"
                  "DisplayName: DisplayName must be 3 to 25 characters long"});
  }
  // Read through another call than the rename, so it shows the stored name: the new one if
  // accepted, "Before" if refused.
  HttpResult info = account_info(player.ticket, std::nullopt);
  EXPECT_EQ(info.json["data"]["AccountInfo"]["TitleInfo"]["DisplayName"],
            c.accepted ? c.display_name : std::string("Before"));
}

// Both limits are tried from each side: 2 is refused and 3 accepted, 25 accepted and 26 refused.
// The last case has two characters in eight bytes, so a count of bytes would wrongly let it
// through; so would a count of UTF-16 units, which gives four.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DisplayNameLength,
    ::testing::Values(NameCase{"Empty", "", false}, NameCase{"TwoCharacters", "Ab", false},
                      NameCase{"ThreeCharacters", "Abc", true},
                      NameCase{"TwentyFiveCharacters", std::string(25, 'x'), true},
                      NameCase{"TwentySixCharacters", std::string(26, 'x'), false},
                      // Characters, not bytes: three umlauts are six bytes, twenty-five are fifty.
                      NameCase{"ThreeTwoByteCharacters", "\xC3\x84\xC3\x96\xC3\x9C", true},
                      NameCase{"TwentyFiveTwoByteCharacters",
                               [] {
                                 std::string name;
                                 // Each pass adds one character of two bytes: 25 characters in 50
                                 // bytes, at the upper limit by characters and far over it by
                                 // bytes.
                                 for (int i = 0; i < 25; ++i) name += "\xC3\xA9";
                                 return name;
                               }(),
                               true},
                      NameCase{"TwoFourByteCharacters", "\xF0\x9F\x83\x8F\xF0\x9F\x83\x8F", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AccountContract, NamesComeBackExactly) {
  start();
  Login player = login("device-1");
  // The leaderboard check in the loop needs a score, so that this player has an entry to be listed
  // with.
  post_statistics(player.ticket, {{"HighScore", 1}});
  // Quotes, multi-byte characters, markup, text that looks like SQL and a double space must each
  // pass unescaped, unstripped and unmerged through the rename answer, the profile, the account
  // record and the leaderboard.
  for (const std::string& name :
       {std::string("O'Brien \"Bob\""), std::string("\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xA7"),
        std::string("<b>Bold</b>; DROP TABLE"), std::string("in  between")}) {
    // Adds the current name to any failure message, since all names share the same checks.
    SCOPED_TRACE(name);
    HttpResult result = rename(player.ticket, name);
    ASSERT_EQ(result.status, 200) << result.body;
    EXPECT_EQ(result.json["data"]["DisplayName"], name);
    EXPECT_EQ(profile(player.ticket, std::nullopt).json["data"]["PlayerProfile"]["DisplayName"], name);
    EXPECT_EQ(
        account_info(player.ticket, std::nullopt).json["data"]["AccountInfo"]["TitleInfo"]["DisplayName"],
        name);
    // One entry from position 0 is enough, as this is the only player in the test with a score.
    EXPECT_EQ(leaderboard(player.ticket, "HighScore", 0, 1).json["data"]["Leaderboard"][0]["DisplayName"],
              name);
  }
}

TEST_F(AccountContract, TakenNameIsRefusedAndTheOldNameKept) {
  start();
  Login anna = login("device-anna");
  Login ben = login("device-ben");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  ASSERT_EQ(rename(ben.ticket, "Ben").status, 200);
  // Ben already has a name of his own, so the refusal can be checked for leaving it in place.
  expect_error(rename(ben.ticket, "Anna"), "UpdateUserTitleDisplayName",
               {400, "NameNotAvailable", 1058, "/Client/UpdateUserTitleDisplayName: Name not available"});
  EXPECT_EQ(account_info(ben.ticket, std::nullopt).json["data"]["AccountInfo"]["TitleInfo"]["DisplayName"],
            "Ben");
  // A name freed by its holder can be taken.
  ASSERT_EQ(rename(anna.ticket, "Annabel").status, 200);
  // The very request refused above now succeeds, because Anna has moved on to "Annabel" in
  // between.
  EXPECT_EQ(rename(ben.ticket, "Anna").status, 200);
}

TEST_F(AccountContract, TitleMayAllowDuplicateNames) {
  // Set before start. With this option the second rename to "Anna" must give 200 where the default
  // title answers NameNotAvailable.
  title_text_ = game_title({{"AllowDuplicateDisplayNames", true}});
  start();
  Login anna = login("device-anna");
  Login ben = login("device-ben");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);
  HttpResult result = rename(ben.ticket, "Anna");
  ASSERT_EQ(result.status, 200) << result.body;
  EXPECT_EQ(profile(ben.ticket, std::nullopt).json["data"]["PlayerProfile"]["DisplayName"], "Anna");
}

TEST_F(AccountContract, AccountInfoOfTheCallerAndOfAnother) {
  start();
  Login anna = login("device-anna");
  // Puts an hour between the two first logins, so the accounts' creation times must differ; the
  // last Created check depends on it.
  clock_.advance(std::chrono::hours(1));
  Login ben = login("device-ben");
  ASSERT_EQ(rename(anna.ticket, "Anna").status, 200);

  HttpResult own = account_info(anna.ticket, std::nullopt);
  ASSERT_EQ(own.status, 200) << own.body;
  const json& info = own.json["data"]["AccountInfo"];
  EXPECT_EQ(info["PlayFabId"], anna.play_fab_id);
  EXPECT_TRUE(info["Created"].is_string());
  // Shown to the account's owner. The same field must be missing when Ben reads this account
  // further down.
  EXPECT_TRUE(info["CustomIdInfo"].is_object()) << own.body;
  // The server keeps only a keyed hash of the identifier.
  EXPECT_EQ(own.body.find("device-anna"), std::string::npos) << own.body;
  const json& title = info["TitleInfo"];
  EXPECT_EQ(title["DisplayName"], "Anna");
  // The account and its title record are made together at the first login, so both carry the same
  // time.
  EXPECT_EQ(title["Created"], info["Created"]);
  EXPECT_TRUE(title["FirstLogin"].is_string());
  EXPECT_TRUE(title["LastLogin"].is_string());

  // Ben reads Anna's record: her identifier and name are visible to him, but nothing about how she
  // logs in.
  HttpResult other = account_info(ben.ticket, anna.play_fab_id);
  ASSERT_EQ(other.status, 200) << other.body;
  EXPECT_EQ(other.json["data"]["AccountInfo"]["PlayFabId"], anna.play_fab_id);
  EXPECT_EQ(other.json["data"]["AccountInfo"]["TitleInfo"]["DisplayName"], "Anna");
  EXPECT_FALSE(other.json["data"]["AccountInfo"].contains("CustomIdInfo")) << other.body;

  // A player without a name has none in the record.
  HttpResult unnamed = account_info(anna.ticket, ben.play_fab_id);
  ASSERT_EQ(unnamed.status, 200) << unnamed.body;
  EXPECT_FALSE(unnamed.json["data"]["AccountInfo"]["TitleInfo"].contains("DisplayName")) << unnamed.body;
  // Ben's account is an hour younger than Anna's; equal times would mean that the answer described
  // the caller instead of the player asked for.
  EXPECT_NE(unnamed.json["data"]["AccountInfo"]["Created"], info["Created"]);

  // Text that is no player's identifier gives the same AccountNotFound as the unknown identifier
  // in the profile test.
  expect_error(account_info(anna.ticket, std::string("NOSUCHPLAYER")), "GetAccountInfo",
               {400, "AccountNotFound", 1001, "/Client/GetAccountInfo: User not found"});
}

}  // namespace
}  // namespace backend::testing
