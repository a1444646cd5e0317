// The main menu end to end on a real server seeded with players in several countries: the
// menu's start (music, the name entry for an account without a name, the stored best posted,
// the ranks, the profile a second later), the leaderboards (the own row on the board or added
// under it, other countries' boards, only the latest board shown, the new best celebrated once),
// log-out back to the loading scene, and the way to a run and back.
#include "scenes/menu_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "cardtable/score.hpp"
#include "countries/country.hpp"
#include "menus/leader_board.hpp"
#include "menus/main_menu.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/loading_scene.hpp"
#include "tests/backend/test_client.hpp"
#include "tests/cardtable/scene_fixture.hpp"
#include "tests/loading/loading_fixture.hpp"
#include "tests/server/calls.hpp"

namespace loading_test {
namespace {

using Lines = std::vector<std::string>;
namespace menu = scenes::menu_objects;

// The country is the name from the country table, such as "Germany", because it doubles as the
// name of that country's statistic.
struct Seed {
  std::string country;
  int score;
};

class MenuSceneTest : public LoadingSceneTest {
 protected:
  // Only prepares settings and files. Each test calls start_server() itself afterwards, so a test
  // can still change settings before the server reads them.
  void SetUp() override {
    LoadingSceneTest::SetUp();
    settings_.default_country = "DE";
    settings_.durability = backend::store::Durability::Normal;
    // The seeding logs in a crowd from one address.
    std::ifstream in(settings_.title_file);
    nlohmann::json title = nlohmann::json::parse(in);
    // Every seeded player logs in from the loopback address, and the largest crowd here is 152
    // players, so the limit is lifted far above that.
    title["RateLimits"]["LoginsPerMinutePerAddress"] = 100000;
    // The changed title goes into the test's own records folder, leaving the file it was read from
    // untouched.
    settings_.title_file = records_.path() / "title.json";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server opens it.
    std::ofstream(settings_.title_file) << title.dump();
    traffic.subscribe();
  }
  void TearDown() override {
    // The game stops while the traffic recorder is still subscribed, so sounds raised during the
    // stop still find their listener.
    stop_game();
    traffic.unsubscribe();
    LoadingSceneTest::TearDown();
  }

  void register_scenes(engine::Engine& engine) override {
    engine.register_scene(scenes::kLoadingScene, scenes::build_loading_scene);
    engine.register_scene(scenes::kMenuScene, scenes::build_menu_scene);
    engine.register_scene(scenes::kGameScene, scenes::build_game_scene);
  }

  // Other players, each with a name, a best total and the country statistic beside it.
  void seed(const std::vector<Seed>& players) {
    // Talks to the server directly and not through backend_, so seeding leaves posts, boards and
    // around untouched. The server must be running already, since base_url() needs its port.
    server_testing::TestClient client(base_url());
    for (const Seed& player : players) {
      // The counter runs on across calls, so devices and names never repeat within a test. The
      // first player is always "Seeded0".
      const int n = seeded_++;
      const auto login = server_testing::log_in(client, "seed-device-" + std::to_string(n));
      ASSERT_EQ(server_testing::call(client, "UpdateUserTitleDisplayName",
                                     {{"DisplayName", "Seeded" + std::to_string(n)}}, login.ticket)
                    .status,
                200);
      // The same score goes to the world board and to the country's board, so a player seeded with
      // Germany and 50 stands on both with 50.
      const nlohmann::json statistics =
          nlohmann::json::array({{{"StatisticName", "HighScore"}, {"Value", player.score}},
                                 {{"StatisticName", player.country}, {"Value", player.score}}});
      ASSERT_EQ(
          server_testing::call(client, "UpdatePlayerStatistics", {{"Statistics", statistics}}, login.ticket)
              .status,
          200);
      // Kept so that a test can later ask the server something as a player other than the one in
      // the game.
      last_ticket_ = login.ticket;
    }
  }

  // A first start through the loading scene into the real menu.
  void enter_menu(const std::string& name = "Annette") {
    // Works once per test: a second start on this folder would find the stored account and skip
    // the naming panel awaited below.
    start_game(devices_.path() / "phone");
    ASSERT_TRUE(step_until([this] { return shown(scenes::loading_objects::kDisplayNamePanel); }))
        << log_text();
    confirm_name(name);
    ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  }

  // Opens the menu again, as the end of a run does, with a stored best total.
  void reopen_menu_with_best(int best) {
    // Only these two are set. The other two keep their stored values, so after a first run a best
    // of 20 is posted as 20, 0, 0, 20.
    engine_->preferences().set_int("HighScore", best);
    engine_->preferences().set_int("HighScore3", best);
    engine_->scenes().load(scenes::kMenuScene);
    const std::size_t posted = backend_->posts.size();
    // settled() is reached only once a new post has been recorded. Its frames then give the
    // answers time to be handled.
    ASSERT_TRUE(step_until([&] { return backend_->posts.size() > posted && settled(); })) << log_text();
  }

  // No answer is on its way for a while.
  bool settled() {
    // Thirty frames are half a second of game time. The result is true whatever happened, so the
    // call can follow a condition in an && chain.
    for (int i = 0; i < 30; ++i) engine_->step(1.0F / 60.0F);
    return true;
  }

  platform::Object* find(std::string_view name) const { return engine_->objects().find(name); }
  template <class T>
  T& component(std::string_view name) const {
    platform::Object* object = find(name);
    // A missing object or component ends the test with its name in the message. The returned
    // reference is good only while the object lives, so it must not be kept across a scene change.
    if (object == nullptr || object->get<T>() == nullptr) throw std::runtime_error("no " + std::string(name));
    return *object->get<T>();
  }

  std::vector<platform::Object*> rows() const {
    std::vector<platform::Object*> live;
    // Inactive children are left out. The pointers belong to the board now shown, so call this
    // again after another board has been opened.
    for (platform::Object* row : find(menu::kRowsContent)->children())
      if (row->active_self()) live.push_back(row);
    return live;
  }
  static std::string cell(platform::Object* row, std::string_view name) {
    return row->child(name)->get<platform::Label>()->text;
  }
  // Compares the exact color constant the board uses. It is static so that std::count_if can take
  // it as a plain function.
  static bool own(platform::Object* row) { return row->get<platform::Image>()->color == kOwnRowColor; }
  static platform::Object* flag_of(platform::Object* row) {
    // The flag is recognized as the row's child that carries a button. Adding another button ahead
    // of it in the row would make this return the wrong object.
    for (platform::Object* child : row->children())
      if (child->get<platform::Button>() != nullptr) return child;
    return nullptr;
  }
  // Waits until the board shows `count` rows and nothing more comes for a while.
  bool board_has(std::size_t count) {
    // The count is checked again after the pause, so a board that passes through the right number
    // while a late answer is still adding rows does not pass.
    return step_until([&] { return rows().size() == count; }) && settled() && rows().size() == count;
  }

  scene_test::Traffic traffic;
  int seeded_ = 0;
  std::string last_ticket_;
};

TEST_F(MenuSceneTest, TheMenuStartPostsTheStoredBestShowsTheRanksAndFillsTheProfile) {
  start_server();
  // The world order is 50, 45, 40, 35, 30 and then the player's 20, which is place 6. Among the
  // Germans 50, 40 and 30 stand above, which is place 4.
  seed({{"Germany", 50}, {"Germany", 40}, {"France", 45}, {"France", 35}, {"Germany", 30}});
  enter_menu();
  const std::size_t mark = traffic.mark();
  reopen_menu_with_best(20);
  EXPECT_EQ(backend_->posts.back(), "HighScore=20 HighScore1=0 HighScore2=0 HighScore3=20 Germany=20");
  const Lines since = traffic.since(mark);
  EXPECT_NE(std::find(since.begin(), since.end(), "PlaySound main"), since.end());
  EXPECT_FALSE(shown(menu::kNamePanel));
  // Counted from 1: four Germans and France's two above in the world, three Germans at home.
  ASSERT_TRUE(step_until([this] { return component<platform::Label>(menu::kGlobalRank).text == "6"; }));
  ASSERT_TRUE(step_until([this] { return component<platform::Label>(menu::kCountryRank).text == "4"; }));

  ASSERT_TRUE(step_until([this] { return component<platform::Label>(menu::kUsername).text == "Annette"; }));
  // Only the name is waited for. The fields below are read at once, so they have to be filled in
  // the same step as the name.
  EXPECT_EQ(component<platform::Label>(menu::kHighScore).text, "20");
  EXPECT_EQ(component<platform::Label>(menu::kCountry).text, "Germany");
  // The sprite is named by the two-letter code, while the label beside it shows the country's full
  // name.
  EXPECT_EQ(component<platform::Image>(menu::kFlag).sprite.name, "DE");

  // A tab press closes the raised tab's panel and shows its own: two clicks, one panel shown.
  const std::size_t before_tab = traffic.mark();
  component<platform::Button>(menu::kProfileTab).press();
  EXPECT_EQ(traffic.since(before_tab), (Lines{"PlaySound button", "PlaySound button"}));
  EXPECT_TRUE(shown(menu::kProfilePanel));
  EXPECT_FALSE(shown(menu::kPlayPanel));
  EXPECT_FALSE(shown(menu::kBoardsPanel));
  // The tab in front cannot be pressed again, and the one it replaced becomes pressable.
  EXPECT_FALSE(component<platform::Button>(menu::kProfileTab).interactable);
  EXPECT_TRUE(component<platform::Button>(menu::kPlayTab).interactable);
}

TEST_F(MenuSceneTest, TheSwitchesShowTheStoredStateFromTheStart) {
  start_server();
  enter_menu();
  // Stored before the scene is loaded, because the switches take their first state from the
  // preferences when the menu starts.
  engine_->preferences().set_int("MusicOff", 1);
  engine_->scenes().load(scenes::kMenuScene);
  // Called for its frames alone, which let the scene change happen before the switches are read.
  settled();
  EXPECT_FALSE(find(menu::kMusicOn)->active_self());
  EXPECT_TRUE(find(menu::kMusicOff)->active_self());
  EXPECT_TRUE(find(menu::kSoundOn)->active_self());
  // Called on the component itself. The stored 1 becomes 0 and the object for music on comes back.
  component<MainMenu>(menu::kMainMenu).OffMusic();
  EXPECT_EQ(engine_->preferences().get_int("MusicOff"), 0);
  EXPECT_TRUE(find(menu::kMusicOn)->active_self());
}

TEST_F(MenuSceneTest, AnAccountWithoutANameIsAskedForOneUntilTheBackendTakesIt) {
  start_server();
  seed({{"France", 10}});
  // The first start ends at the name entry: the account stays without a name.
  start_game(devices_.path() / "phone");
  ASSERT_TRUE(step_until([this] { return shown(scenes::loading_objects::kDisplayNamePanel); })) << log_text();
  // The same folder holds the account from the first start, so the loading scene goes through to
  // the menu without asking, and the menu asks instead.
  start_game(devices_.path() / "phone");
  ASSERT_TRUE(step_until([this] { return in_main_menu() && shown(menu::kNamePanel); })) << log_text();

  platform::TextInput& field = component<platform::TextInput>(menu::kNameField);
  field.set_text("Ann");
  component<platform::Button>(menu::kNameConfirm).press();
  EXPECT_EQ(popups(), Lines{"Username must be at least 4 letters"});
  // A name refused by the local check sends nothing, so the block that covers the panel during a
  // request never appears.
  EXPECT_FALSE(shown(menu::kPanelBlock));
  close_popups();

  // Taken by the seeded player: refused with the service's report, and not stored.
  field.set_text("Seeded0");
  component<platform::Button>(menu::kNameConfirm).press();
  EXPECT_TRUE(shown(menu::kPanelBlock));
  ASSERT_TRUE(step_until([this] { return !popups().empty(); })) << log_text();
  EXPECT_NE(popups().front().find("Name not available"), std::string::npos) << popups().front();
  EXPECT_FALSE(shown(menu::kPanelBlock));
  EXPECT_TRUE(shown(menu::kNamePanel));
  EXPECT_NE(engine_->preferences().get_string("Username"), "Seeded0");
  close_popups();

  field.set_text("Bertha");
  component<platform::Button>(menu::kNameConfirm).press();
  // The block is raised within the press, as the refused attempt above showed, so its absence here
  // means that the answer has come and not that the request has yet to start.
  ASSERT_TRUE(step_until([this] { return !shown(menu::kPanelBlock); })) << log_text();
  EXPECT_FALSE(shown(menu::kNamePanel));
  EXPECT_EQ(engine_->preferences().get_string("Username"), "Bertha");
  EXPECT_EQ(engine_->preferences().get_string("Country"), "Germany");
  // The country's statistic is posted once the name is accepted, and the player stands on both
  // boards with 0.
  EXPECT_EQ(backend_->posts.back(), "HighScore=0 HighScore1=0 HighScore2=0 HighScore3=0 Germany=0");
  EXPECT_TRUE(popups().empty());
}

// 36 Germans and 116 French above the player: 37th at home, 153rd in the world.
std::vector<Seed> CrowdAbove() {
  std::vector<Seed> players;
  // Germans score 300 to 335 and the French 200 to 315, so every one of them is above the 100 the
  // player gets in the test below.
  for (int i = 0; i < 36; ++i) players.push_back({"Germany", 300 + i});
  for (int i = 0; i < 116; ++i) players.push_back({"France", 200 + i});
  return players;
}

TEST_F(MenuSceneTest, TheOwnRowIsHighlightedOnTheBoardOrAddedUnderItWithItsPlace) {
  start_server();
  seed(CrowdAbove());
  enter_menu();
  reopen_menu_with_best(100);
  // Drops the requests made while the menu was starting, so whatever is in the list later was
  // caused by opening a board.
  backend_->around.clear();
  component<platform::Button>(menu::kBoardsTab).press();
  // Thirty-six seeded Germans and the player's own row, which fits on the board.
  ASSERT_TRUE(board_has(37)) << rows().size();
  EXPECT_EQ(backend_->boards.back(), "Germany");
  std::vector<platform::Object*> board = rows();
  EXPECT_EQ(cell(board.at(36), "Place"), "37");
  EXPECT_TRUE(own(board.at(36)));
  EXPECT_EQ(std::count_if(board.begin(), board.end(), own), 1);
  EXPECT_TRUE(backend_->around.empty()) << "no own-row lookup when the player is on the board";
  EXPECT_FALSE(component<platform::Button>(menu::kMyCountryButton).interactable);
  EXPECT_EQ(find(menu::kMyCountryButton)->child("Caption")->get<platform::Label>()->text, "Germany");

  component<platform::Button>(menu::kGlobalButton).press();
  // The board itself stops at 100 rows. The player is 153rd, behind 36 and 116 others, so the own
  // row is fetched and becomes row 101.
  ASSERT_TRUE(board_has(101)) << rows().size();
  EXPECT_EQ(backend_->around, Lines{"HighScore"});
  // The rows were replaced when the world board opened, so the earlier pointers are no longer the
  // ones to look at.
  board = rows();
  EXPECT_EQ(cell(board.front(), "Place"), "1");
  EXPECT_EQ(cell(board.front(), "Score"), "335");
  EXPECT_EQ(cell(board.at(99), "Place"), "100");
  EXPECT_EQ(cell(board.back(), "Place"), "153");
  EXPECT_EQ(cell(board.back(), "Name"), "Annette");
  EXPECT_TRUE(own(board.back()));
  EXPECT_EQ(std::count_if(board.begin(), board.end(), own), 1);
  // Each row shows its own country's flag.
  EXPECT_EQ(flag_of(board.front())->get<platform::Image>()->sprite.name, "DE");
  // 36 Germans and the 16 French from 300 to 315 fill the first 52 rows. Index 60 is the ninth row
  // after them, a French player with 291.
  EXPECT_EQ(flag_of(board.at(60))->get<platform::Image>()->sprite.name, "FR");  // below 300: only French
  EXPECT_FALSE(component<platform::Button>(menu::kGlobalButton).interactable);
}

TEST_F(MenuSceneTest, OtherCountriesBoardsOpenFromTheListAndFromARow) {
  start_server();
  seed({{"France", 90}, {"Germany", 80}, {"France", 70}});
  enter_menu();
  component<platform::Button>(menu::kBoardsTab).press();
  // The seeded German with 80 and the player, whose first run posted 0 for Germany.
  ASSERT_TRUE(board_has(2));
  // Every country of the table but the player's own, in the table's order.
  platform::Dropdown& list = component<platform::Dropdown>(menu::kCountryList);
  ASSERT_TRUE(step_until([&] { return !list.options.empty(); }));
  Lines expected;
  for (const auto& [code, name] : Country::countryCodesMapping)
    if (name != "Germany") expected.push_back(name);
  EXPECT_EQ(list.options, expected);

  // A country nobody plays in: the old rows go and nothing comes.
  const auto zimbabwe =
      std::find(list.options.begin(), list.options.end(), "Zimbabwe") - list.options.begin();
  // The dropdown is set by position, so the name is first turned into its index in the list
  // checked above.
  list.set_value(static_cast<int>(zimbabwe));
  ASSERT_TRUE(board_has(0));
  EXPECT_EQ(backend_->boards.back(), "Zimbabwe");
  // Another country's board is neither of the two that have a button, so both can be pressed.
  EXPECT_TRUE(component<platform::Button>(menu::kGlobalButton).interactable);
  EXPECT_TRUE(component<platform::Button>(menu::kMyCountryButton).interactable);

  // The flag of a French row on the world board opens France's board.
  component<platform::Button>(menu::kGlobalButton).press();
  ASSERT_TRUE(board_has(4));
  platform::Object* french = rows().front();
  // The flag object carries the country's name, which ties the row to the board that its button
  // opens.
  ASSERT_EQ(flag_of(french)->name(), "France");
  flag_of(french)->get<platform::Button>()->press();
  // Just the two French players: no own row is added under a board of a country that is not the
  // player's.
  ASSERT_TRUE(board_has(2));
  EXPECT_EQ(backend_->boards.back(), "France");
  EXPECT_EQ(cell(rows().front(), "Score"), "90");
  EXPECT_TRUE(component<platform::Button>(menu::kGlobalButton).interactable);
  EXPECT_TRUE(component<platform::Button>(menu::kMyCountryButton).interactable);
}

TEST_F(MenuSceneTest, OfTwoQuickPressesOnlyTheLatestBoardIsShown) {
  start_server();
  seed({{"France", 90}, {"France", 70}});
  enter_menu();
  component<platform::Button>(menu::kBoardsTab).press();
  ASSERT_TRUE(board_has(1));
  // Set only after the first board has arrived, so the two answers held back are those of the
  // presses below.
  backend_->hold_boards = true;
  component<platform::Button>(menu::kGlobalButton).press();
  component<platform::Button>(menu::kMyCountryButton).press();
  // Both answers must be in before either is run. Otherwise the test could not choose the order in
  // which the game sees them.
  ASSERT_TRUE(step_until([this] { return backend_->held.size() == 2; }));
  // The world board answers last, after the country board it was overtaken by.
  backend_->held[1]();
  backend_->held[0]();
  backend_->hold_boards = false;
  // The counts tell the boards apart: the world board would show three rows, 90, 70 and the
  // player, and the German board shows the player alone.
  ASSERT_TRUE(board_has(1));
  EXPECT_EQ(cell(rows().front(), "Name"), "Annette");
}

TEST_F(MenuSceneTest, ANewBestIsCelebratedOnceWhenTheBoardsOpen) {
  start_server();
  enter_menu();
  engine_->preferences().set_int("NewHighScore", 1);
  const std::size_t mark = traffic.mark();
  component<platform::Button>(menu::kBoardsTab).press();
  // Looked up without stepping a frame, so the effect has to be created within the press itself.
  EXPECT_NE(find(menu::kNewBestEffect), nullptr);
  // The default of -1 tells a flag that was set back to 0 from one that was removed.
  EXPECT_EQ(engine_->preferences().get_int("NewHighScore", -1), 0);
  component<platform::Button>(menu::kPlayTab).press();
  // The first effect must be gone before the boards open again, or the check below could not tell
  // an old effect from a new one.
  ASSERT_TRUE(step_until([this] { return find(menu::kNewBestEffect) == nullptr; }))
      << "the effect never went";
  component<platform::Button>(menu::kBoardsTab).press();
  EXPECT_EQ(find(menu::kNewBestEffect), nullptr);
  const Lines since = traffic.since(mark);
  EXPECT_EQ(std::count(since.begin(), since.end(), "PlaySound Effect1"), 1);
}

TEST_F(MenuSceneTest, LogOutForgetsThePhoneAndTheLoadingSceneRestoresTheSameAccount) {
  start_server();
  enter_menu();
  // Puts 12 on the server, so the value found after log-out can only have come from there, as the
  // phone's copy is wiped.
  reopen_menu_with_best(12);
  // Read before the log-out, which removes the key.
  const std::string id = engine_->preferences().get_string("PlayFabId");
  component<platform::Button>(menu::kProfileTab).press();
  ASSERT_TRUE(shown(menu::kLogOutButton));
  component<platform::Button>(menu::kLogOutButton).press();
  EXPECT_FALSE(engine_->preferences().has_key("PlayFabId"));
  EXPECT_FALSE(engine_->preferences().has_key("HighScore"));
  EXPECT_TRUE(shown(menu::kLogOutOverlay));
  platform::Image& bar = component<platform::Image>(menu::kLogOutBar);
  float last = bar.fill_amount;
  while (engine_->active_index() == scenes::kMenuScene) {
    engine_->step(1.0F / 60.0F);
    // The step may have replaced the menu, and the bar's reference is no longer valid then, so the
    // loop leaves before reading it.
    if (engine_->active_index() != scenes::kMenuScene) break;
    EXPECT_GE(bar.fill_amount, last);
    last = bar.fill_amount;
  }
  EXPECT_EQ(engine_->active_index(), scenes::kLoadingScene);
  // The first start set this when it showed the naming panel. No new start clears it here, so the
  // test does, to watch the second login alone.
  naming_seen_ = false;
  ASSERT_TRUE(step_until([this] { return in_main_menu(); })) << log_text();
  EXPECT_FALSE(naming_seen_);
  EXPECT_EQ(engine_->preferences().get_string("PlayFabId"), id);
  EXPECT_EQ(engine_->preferences().get_string("Username"), "Annette");
  EXPECT_EQ(engine_->preferences().get_int("HighScore"), 12);
  // The loading scene writes the default again after the wipe; -1 would mean that the key was
  // never put back.
  EXPECT_EQ(engine_->preferences().get_int("MusicOff", -1), 0);
}

TEST_F(MenuSceneTest, PlayStartsARunAndLeavingItComesBackToTheMenu) {
  start_server();
  enter_menu();
  component<platform::Button>(menu::kPlayButton).press();
  EXPECT_TRUE(shown(menu::kLoadingRun));
  ASSERT_TRUE(step_until([this] { return engine_->active_index() == scenes::kGameScene; }));
  ASSERT_TRUE(step_until([this] {
    platform::Object* pause = find("PauseButton");
    // The button is missing until the scene is built and may not accept a press at first, so both
    // conditions are awaited.
    return pause != nullptr && pause->get<platform::Button>()->interactable;
  }));
  component<platform::Button>("PauseButton").press();
  component<platform::Button>("MainMenu").press();
  ASSERT_TRUE(step_until([this] { return in_main_menu() && find(menu::kMainMenu) != nullptr; }));
}

TEST_F(MenuSceneTest, ABestWhosePostFailedInARunReachesTheBackendWhenTheMenuOpens) {
  start_server();
  seed({{"Germany", 3}});
  enter_menu();
  component<platform::Button>(menu::kPlayButton).press();
  ASSERT_TRUE(step_until([this] { return engine_->active_index() == scenes::kGameScene; }));
  // The run lifts the best total to 7 and its post is refused.
  backend_->refuse_posts = 1;
  // Stored before the post is tried, since the menu later takes the best from the preferences and
  // not from the failed request.
  engine_->preferences().set_int("HighScore3", 7);
  engine_->preferences().set_int("HighScore", 7);
  component<Score>(scenes::game_objects::kScore).SubmitScore(7);
  ASSERT_TRUE(step_until([this] { return !popups().empty(); })) << log_text();
  const auto posted_lines = [this] {
    const auto entries = engine_->log().entries();
    // Counts the line instead of asking whether it exists, because the first run may already have
    // logged the same text.
    return std::count_if(entries.begin(), entries.end(), [](const engine::MemoryLog::Entry& entry) {
      return entry.text == "Successfully submitted high score";
    });
  };
  const auto answered_before = posted_lines();
  engine_->scenes().load(scenes::kMenuScene);
  // Taken before another frame runs, so the wait below is for a post made by the reopened menu.
  const std::size_t posted = backend_->posts.size();
  // Answered: the server has applied it before the board below is read.
  ASSERT_TRUE(
      step_until([&] { return backend_->posts.size() > posted && posted_lines() > answered_before; }));
  EXPECT_EQ(backend_->posts.back(), "HighScore=7 HighScore1=0 HighScore2=0 HighScore3=7 Germany=7");
  // The seeded player reads the world board: the player stands above it with 7.
  server_testing::TestClient client(base_url());
  const auto board = server_testing::call(
      client, "GetLeaderboard",
      {{"StatisticName", "HighScore"}, {"StartPosition", 0}, {"MaxResultsCount", 10}}, last_ticket_);
  ASSERT_EQ(board.status, 200) << board.body;
  // The player's 7 beats the seeded 3, so the first entry must be the account in the game although
  // another player is asking.
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["PlayFabId"],
            engine_->preferences().get_string("PlayFabId"));
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["StatValue"], 7);
}

}  // namespace
}  // namespace loading_test
