// The first minute of the game on a real server: a first run names the account and posts its
// first scores, a returning start restores the player without asking, a login that fails offers
// a retry, a refused profile read or name shows the service's report, and players whose country
// is not in the table (or who have none) still reach the main menu.
#include "scenes/loading_scene.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "events/event_broker.hpp"
#include "platform/log.hpp"
#include "tests/cardtable/scene_fixture.hpp"
#include "tests/loading/loading_fixture.hpp"

namespace loading_test {
namespace {

using platform::LogLevel;
using Lines = std::vector<std::string>;
namespace objects = scenes::loading_objects;

const std::string kFirstScores = "HighScore=0 HighScore1=0 HighScore2=0 HighScore3=0";

class FirstMinute : public LoadingSceneTest {
 protected:
  // A first start of `device` that names the account `name` and reaches the main menu.
  void register_player(const std::string& device, const std::string& name) {
    start_game(devices_.path() / device);
    ASSERT_TRUE(step_until([this] { return shown(objects::kDisplayNamePanel); })) << log_text();
    confirm_name(name);
    ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  }

  platform::Preferences& prefs() { return engine_->preferences(); }
};

TEST_F(FirstMinute, AFirstRunNamesTheAccountStoresItsCountryAndPostsTheFirstScores) {
  settings_.default_country = "DE";
  start_server();
  start_game(devices_.path() / "phone");
  ASSERT_TRUE(shown(objects::kLoadingPanel));
  ASSERT_TRUE(step_until([this] { return shown(objects::kDisplayNamePanel); })) << log_text();
  EXPECT_FALSE(shown(objects::kLoadingPanel));
  EXPECT_TRUE(
      engine_->log().contains(LogLevel::Info, "new account created " + prefs().get_string("PlayFabId")));
  EXPECT_EQ(prefs().get_int("MusicOff", -1), 0);
  EXPECT_EQ(prefs().get_int("SfxOff", -1), 0);

  // Refused here: nothing is sent and the panel stays.
  confirm_name("Ann_e");
  EXPECT_EQ(text_of(objects::kErrorText), "Username contains Invalid characters like '_' or empty space");
  confirm_name("Ann");
  EXPECT_EQ(popups(), Lines{"Username is invalid"});
  close_popups();
  EXPECT_TRUE(popups().empty());
  EXPECT_TRUE(shown(objects::kDisplayNamePanel));
  EXPECT_TRUE(backend_->posts.empty());

  confirm_name("Annette");
  EXPECT_FALSE(shown(objects::kDisplayNamePanel));
  EXPECT_TRUE(shown(objects::kLoadingPanel));
  ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  EXPECT_EQ(prefs().get_string("Username"), "Annette");
  EXPECT_EQ(prefs().get_string("DisplayName"), "Annette");
  EXPECT_EQ(prefs().get_string("CountryCode"), "DE");
  EXPECT_EQ(prefs().get_string("Country"), "Germany");
  EXPECT_EQ(backend_->posts, (Lines{kFirstScores, "Germany=0"}));
  // The first scores' answer may come after the country score's has opened the menu, when
  // nothing is left to log it; the country score's line always comes.
  for (const char* line :
       {"new username recived in login  Annette", "Name Saved", "Successfully submitted Country score"})
    EXPECT_TRUE(engine_->log().contains(LogLevel::Info, line)) << line << "\n" << log_text();
  EXPECT_TRUE(popups().empty());
}

TEST_F(FirstMinute, AReturningStartRestoresTheNameScoresAndCountryWithoutAsking) {
  settings_.default_country = "DE";
  start_server();
  register_player("phone", "Annette");
  // Scores reach the backend as a run would post them.
  bool posted = false;
  engine_->set_backend(backend_.get());
  wire::UpdatePlayerStatisticsRequest scores;
  for (const auto& [name, value] : {std::pair{"HighScore", 30},
                                    {"HighScore1", 12},
                                    {"HighScore2", 10},
                                    {"HighScore3", 8},
                                    {"Germany", 30}}) {
    wire::StatisticUpdate& update = scores.statistics.emplace_back();
    update.statistic_name = name;
    update.value = value;
  }
  backend_->UpdatePlayerStatistics(
      scores, [&posted](const wire::UpdatePlayerStatisticsResult&) { posted = true; },
      [](const platform::BackendError& failure) { ADD_FAILURE() << failure.Report; });
  ASSERT_TRUE(step_until([&posted] { return posted; }));
  stop_game();

  // The same phone later: the preferences lost their country and name, kept a newer best run
  // whose post had failed, and the music was switched off.
  {
    std::filesystem::remove(devices_.path() / "phone" / "preferences");
    engine::EngineOptions options;
    options.data_dir = devices_.path() / "phone";
    engine::Engine offline(options);
    offline.preferences().set_int("HighScore", 33);
    offline.preferences().set_int("HighScore1", 15);
    offline.preferences().set_int("MusicOff", 1);
  }
  start_game(devices_.path() / "phone");
  ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  EXPECT_FALSE(naming_seen_);
  EXPECT_EQ(prefs().get_string("Username"), "Annette");
  EXPECT_EQ(prefs().get_string("Country"), "Germany");
  // Never lower than what the phone held.
  EXPECT_EQ(prefs().get_int("HighScore"), 33);
  EXPECT_EQ(prefs().get_int("HighScore1"), 15);
  EXPECT_EQ(prefs().get_int("HighScore2"), 10);
  EXPECT_EQ(prefs().get_int("HighScore3"), 8);
  EXPECT_EQ(prefs().get_int("MusicOff"), 1);
  EXPECT_EQ(prefs().get_int("SfxOff", -1), 0);
  EXPECT_TRUE(backend_->posts.empty());
}

TEST_F(FirstMinute, AFailedLoginOffersARetryThatSucceedsOnceTheServerIsBack) {
  start_server();
  stop_server();  // the port is known and nothing listens on it
  start_game(devices_.path() / "phone");
  ASSERT_TRUE(step_until([this] { return shown(objects::kRetry); })) << log_text();
  EXPECT_TRUE(shown(objects::kLoadingPanel));
  EXPECT_EQ(text_of(objects::kStatus), "Cannot reach the server");
  EXPECT_TRUE(popups().empty());
  // The failure's message, report, details and HTTP code.
  EXPECT_EQ(engine_->log().count(LogLevel::Error), 4U) << log_text();
  EXPECT_TRUE(engine_->log().contains(LogLevel::Error, "0"));

  start_server();
  press(objects::kRetry);
  EXPECT_FALSE(shown(objects::kRetry));
  ASSERT_TRUE(step_until([this] { return shown(objects::kDisplayNamePanel); })) << log_text();
  confirm_name("Annette");
  ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
}

// A title that does not let clients see locations: both roads ask for them.
void write_title_without_locations(const std::filesystem::path& file) {
  std::ifstream in(std::filesystem::path(NEXTCARD_SOURCE_TREE) / "config" / "title.json");
  nlohmann::json title = nlohmann::json::parse(in);
  title["ClientProfileOptions"]["ShowLocations"] = false;
  std::ofstream(file) << title.dump();
}

TEST_F(FirstMinute, ARefusedProfileReadShowsTheServicesReportOnBothRoads) {
  settings_.title_file = records_.path() / "title.json";
  write_title_without_locations(settings_.title_file);
  start_server();
  start_game(devices_.path() / "phone");
  ASSERT_TRUE(step_until([this] { return shown(objects::kDisplayNamePanel); })) << log_text();
  confirm_name("Annette");
  ASSERT_TRUE(step_until([this] { return !popups().empty(); })) << log_text();
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road == 0 ? "first run" : "returning");
    const Lines shown_popups = popups();
    ASSERT_EQ(shown_popups.size(), 1U);
    EXPECT_NE(shown_popups[0].find("/Client/GetPlayerProfile"), std::string::npos) << shown_popups[0];
    EXPECT_NE(shown_popups[0].find("ShowLocations"), std::string::npos) << shown_popups[0];
    EXPECT_TRUE(engine_->log().contains(
        LogLevel::Warning, "Something went wrong with your API call. Here's some debug information:"));
    EXPECT_TRUE(engine_->log().contains(LogLevel::Error, shown_popups[0]));
    EXPECT_TRUE(shown(objects::kLoadingPanel));
    EXPECT_TRUE(shown(objects::kRetry));
    EXPECT_FALSE(in_main_menu());
    EXPECT_TRUE(backend_->posts.empty());
    if (road == 1) break;
    start_game(devices_.path() / "phone");
    ASSERT_TRUE(step_until([this] { return !popups().empty(); })) << log_text();
    EXPECT_FALSE(naming_seen_);
  }
}

TEST_F(FirstMinute, ATakenNameIsRefusedWithTheReportAndAnotherNameIsTaken) {
  start_server();
  register_player("first phone", "Annette");
  start_game(devices_.path() / "second phone");
  ASSERT_TRUE(step_until([this] { return shown(objects::kDisplayNamePanel); })) << log_text();
  confirm_name("Annette");
  ASSERT_TRUE(step_until([this] { return shown(objects::kDisplayNamePanel); })) << log_text();
  const Lines refused = popups();
  ASSERT_EQ(refused.size(), 1U);
  EXPECT_NE(refused[0].find("Name not available"), std::string::npos) << refused[0];
  // The refused name was never stored, and nothing moved on.
  EXPECT_NE(prefs().get_string("Username"), "Annette");
  EXPECT_FALSE(prefs().has_key("DisplayName"));
  EXPECT_TRUE(backend_->posts.empty());
  EXPECT_FALSE(in_main_menu());

  close_popups();
  confirm_name("Annie");
  ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  EXPECT_EQ(prefs().get_string("Username"), "Annie");
  EXPECT_EQ(backend_->posts.front(), kFirstScores);
}

TEST_F(FirstMinute, AProfileReadFromBeforeTheNameUpdateLeavesTheTakenName) {
  start_server();
  // Every profile answers as if read before the update landed: still without a name.
  change_profile_ = [](wire::PlayerProfile& profile) { profile.display_name = ""; };
  register_player("phone", "Annette");
  EXPECT_EQ(prefs().get_string("Username"), "Annette");
}

struct NoCountryCase {
  const char* name;
  const char* default_country;  // where the server places the player
  bool strip_locations;
  const char* country_code;  // stored, "" for none
};

void PrintTo(const NoCountryCase& test, std::ostream* out) { *out << test.name; }

class WithoutATableCountry : public FirstMinute, public ::testing::WithParamInterface<NoCountryCase> {};

TEST_P(WithoutATableCountry, AFirstRunStillReachesTheMainMenuWithoutACountry) {
  settings_.default_country = GetParam().default_country;
  if (GetParam().strip_locations)
    change_profile_ = [](wire::PlayerProfile& profile) { profile.locations.reset(); };
  start_server();
  register_player("phone", "Annette");
  EXPECT_FALSE(prefs().has_key("Country"));
  EXPECT_EQ(prefs().get_string("CountryCode"), GetParam().country_code);
  // No country statistic can be posted: the first scores alone open the menu.
  EXPECT_EQ(backend_->posts, Lines{kFirstScores});
  EXPECT_TRUE(popups().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutATableCountry,
                         ::testing::Values(NoCountryCase{"CodeMissingFromTheTable", "XK", false, "XK"},
                                           NoCountryCase{"NoLocation", "DE", true, ""}),
                         scene_test::CaseName());

TEST_F(FirstMinute, TheLoadingSceneAgainMakesNoSecondNetworkStatus) {
  start_server();
  register_player("phone", "Annette");
  EXPECT_EQ(EventBroker::IssueNetCheck.Handlers().size(), 1U);
  // Log-out returns to the loading scene, which logs the returning player in again.
  engine_->scenes().load(scenes::kLoadingScene);
  ASSERT_TRUE(step_until([this] { return engine_->active_index() == scenes::kLoadingScene; }));
  ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  EXPECT_EQ(EventBroker::IssueNetCheck.Handlers().size(), 1U);
  EXPECT_EQ(EventBroker::UsernameOK.Handlers().size(), 0U);
  EXPECT_TRUE(EventBroker::CallIssueNetCheck(200));
}

}  // namespace
}  // namespace loading_test
