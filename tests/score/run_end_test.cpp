// The end of a run: shields spent on wrong answers, the defeat once none is left, and what the
// run leaves behind: its score in the table, the posts it made, the events raised in order, and
// the failures still reported once it was left.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/memory_log.hpp"
#include "tests/score/score_fixture.hpp"

namespace score_test {
namespace {

// Builds the traffic line RecordingBackend notes for a post. The comparison is by text, so the
// order of the statistics counts as well; the total appears twice, as the global and as the
// country score.
std::string Post(int total, int lowest, int middle, int highest) {
  return "post HighScore=" + std::to_string(total) + " HighScore1=" + std::to_string(lowest) +
         " HighScore2=" + std::to_string(middle) + " HighScore3=" + std::to_string(highest) + " " +
         kHomeCountry + "=" + std::to_string(total);
}

// The tests take a null clip to mean that the player has not started an animation.
const platform::Clip* ClipOf(const platform::AnimationPlayer* player) { return player->clip(); }

TEST_F(ScoreTest, DefeatWithoutAShieldEndsARunWhoseScoreStandsInTheTable) {
  join();
  open_scene();
  // Taken once the scene is open, so the lookup lines made while opening stay out of the
  // comparison.
  const std::size_t mark = traffic.mark();

  EventBroker::CallScoreSet(0);
  points(5);
  EventBroker::CallEnableButtons(1);  // a shield joker ends
  points(1);
  EventBroker::CallPlayerWasWrong();  // the shield takes it: a seventh point
  EXPECT_FALSE(defeat_panel->active_self());
  EventBroker::CallPlayerWasWrong();  // none left

  // Each point shows as its ScoreSet followed by the post it causes, while the opening card's
  // ScoreSet 0 posts nothing. The shielded wrong answer posts a seventh point without a ScoreSet,
  // since that point does not come from the deck. The second wrong answer posts nothing.
  EXPECT_EQ(traffic.since(mark),
            (std::vector<std::string>{
                "ScoreSet 0",      "ScoreSet 1",     Post(1, 0, 0, 1), "ScoreSet 1",
                Post(2, 0, 0, 2),  "ScoreSet 1",     Post(3, 0, 0, 3), "ScoreSet 1",
                Post(4, 0, 0, 4),  "ScoreSet 1",     Post(5, 0, 0, 5), "DisableButtons true false",
                "EnableButtons 1", "ScoreSet 1",     Post(6, 0, 0, 6), "PlayerWasWrong",
                "PlaySound wrong", Post(7, 0, 0, 7), "PlayerWasWrong", "PlaySound wrong",
            }));
  EXPECT_TRUE(defeat_panel->active_self());
  EXPECT_EQ(score->scoreAmount, 7);
  EXPECT_EQ(score->scoreText->text, "7");
  EXPECT_EQ(score->jokerShield, 0);
  EXPECT_EQ(score->jokerShieldText->text, "0");
  ASSERT_NE(ClipOf(score->ShieldAnimation), nullptr);
  EXPECT_EQ(ClipOf(score->ShieldAnimation)->name, "SubtractShield");
  ASSERT_NE(ClipOf(score->negatveJoker), nullptr);
  EXPECT_EQ(ClipOf(score->negatveJoker)->name, "-1Joker");
  // The table runs from lowest to highest, and HighScore holds the sum of its three places: 0 + 0
  // + 7 = 7. The shown labels add that total as a fourth.
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 7}));
  EXPECT_EQ(prefs().get_int(online::keys::kHighScore), 7);
  EXPECT_EQ(prefs().get_int(online::keys::kNewHighScore), 1);
  EXPECT_EQ(shown_table(), (std::vector<std::string>{"0", "0", "7", "7"}));

  // Answers are handed over in later frames, so the server is read only after every post has been
  // answered.
  wait_for_posts();
  EXPECT_EQ(recorder->posts_failed, 0);
  EXPECT_EQ(
      server_statistics(),
      (Stats{{"HighScore", 7}, {"HighScore1", 0}, {"HighScore2", 0}, {"HighScore3", 7}, {kHomeCountry, 7}}));
  EXPECT_EQ(board("HighScore"), (std::vector<std::pair<std::string, int>>{{player_id, 7}}));
  EXPECT_EQ(board(kHomeCountry), (std::vector<std::pair<std::string, int>>{{player_id, 7}}));

  // After the defeat nothing more is posted, and the table is where the run left it.
  for (int i = 0; i < 30; ++i) engine->step(kFrame);
  EXPECT_EQ(recorder->posts.size(), 7u);
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 7}));
}

TEST_F(ScoreTest, DefeatLeavesScoreAndTableAsTheyWere) {
  join();
  // The total is 3 + 5 + 10 = 18. Points 1 to 3 do not beat the lowest place and post nothing; the
  // fourth replaces the 3, which makes 4 + 5 + 10 = 19 and the single post expected below.
  set_table(3, 5, 10, 18);
  open_scene();
  EventBroker::CallScoreSet(0);
  points(4);
  const std::size_t mark = traffic.mark();
  EventBroker::CallPlayerWasWrong();
  EXPECT_EQ(traffic.since(mark), (std::vector<std::string>{"PlayerWasWrong", "PlaySound wrong"}));
  EXPECT_TRUE(defeat_panel->active_self());
  EXPECT_EQ(score->scoreAmount, 4);
  EXPECT_EQ(table(), (std::vector<int>{4, 5, 10}));
  EXPECT_EQ(prefs().get_int(online::keys::kHighScore), 19);
  EXPECT_EQ(recorder->posted_totals(), std::vector<int>{19});
  wait_for_posts();
  EXPECT_EQ(server_statistics().at("HighScore"), 19);
}

TEST_F(ScoreTest, ShieldPointCountsInFullAndOnlyShieldJokersAddShields) {
  join();
  // Must be set before open_scene, because build_scene copies the goals into Score at that point.
  configured_goals.notbadScoreGoal = 5;  // empty boards leave it in place
  open_scene();
  EventBroker::CallScoreSet(0);
  // Stops one short of the goal, so that the shield's point is the one that reaches it.
  points(4);
  EventBroker::CallEnableButtons(0);   // a celebration ends
  EventBroker::CallEnableButtons(-1);  // a mode joker ends
  EXPECT_EQ(score->jokerShield, 0);
  EXPECT_EQ(ClipOf(score->ShieldAnimation), nullptr);
  // The argument is the number of shields to add: 2 gives two, whereas the 0 and -1 above gave
  // none.
  EventBroker::CallEnableButtons(2);
  EXPECT_EQ(score->jokerShield, 2);
  EXPECT_EQ(score->jokerShieldText->text, "2");
  EXPECT_EQ(ClipOf(score->ShieldAnimation)->name, "AddShield");

  const std::size_t mark = traffic.mark();
  EventBroker::CallPlayerWasWrong();
  EXPECT_FALSE(defeat_panel->active_self());
  EXPECT_EQ(score->scoreAmount, 5);
  EXPECT_EQ(score->jokerShield, 1);
  EXPECT_EQ(score->jokerShieldText->text, "1");
  // The shield's point takes the score from 4 to 5 and sets off the celebration just as a deck
  // point would. The fixture gives every caption the sprite "unset", so the third caption shows
  // that an element with another name was left alone.
  EXPECT_EQ(celebrations(), (std::vector<Celebration>{{"low", "caption/13", "caption/0", "unset"}}));
  EXPECT_EQ(traffic.since(mark),
            (std::vector<std::string>{"PlayerWasWrong", "PlaySound wrong", Post(5, 0, 0, 5),
                                      "DisableButtons true false", "PlaySound Effect1"}));
  wait_for_posts();
}

TEST_F(ScoreTest, BackKeyPausesUntilResumeAndLeavingGoesToTheMainMenu) {
  join();
  open_scene();
  EventBroker::CallScoreSet(0);
  points(3);
  std::size_t mark = traffic.mark();
  engine->input().set_back_key(true);
  // Each frame with the key down raises AllEffectsGetDestroyed, hence two of them for two steps.
  engine->step(kFrame);
  engine->step(kFrame);  // held on: still paused
  engine->input().set_back_key(false);
  EXPECT_EQ(traffic.since(mark),
            (std::vector<std::string>{"AllEffectsGetDestroyed", "AllEffectsGetDestroyed"}));
  EXPECT_EQ(engine->clock().time_scale(), 0.0F);
  EXPECT_TRUE(pause_panel->active_self());
  engine->step(kFrame);
  EXPECT_EQ(engine->clock().time_scale(), 0.0F) << "letting go of the key does not resume";

  score->Resume();
  EXPECT_EQ(engine->clock().time_scale(), 1.0F);
  EXPECT_FALSE(pause_panel->active_self());

  // Leaves from a paused game, so that the time scale of 1 expected below has to come from
  // GoToMainmenu itself.
  score->Pause();
  mark = traffic.mark();
  score->GoToMainmenu();
  EXPECT_EQ(traffic.since(mark),
            (std::vector<std::string>{"PlaySound button", "DisableButtons false false"}));
  EXPECT_EQ(engine->clock().time_scale(), 1.0F);
  EXPECT_TRUE(panel_block->active_self());
  // The scene changes during a frame, not inside the call. Building scene 2 also sets score to
  // null, so nothing after this step may use it.
  engine->step(kFrame);
  EXPECT_EQ(engine->active_index(), 2);
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 3})) << "the abandoned run stands in the table";
  wait_for_posts();
  EXPECT_EQ(server_statistics().at("HighScore"), 3);
}

TEST_F(ScoreTest, AnswersArrivingAfterTheSceneIsGoneAreDroppedButThePostsLand) {
  join();
  seed_player("home-0", 50);
  // Loads the scene directly, because open_scene would wait for the lookups and leave no answer
  // outstanding.
  ASSERT_TRUE(engine->load_scene(3));
  EventBroker::CallScoreSet(0);
  points(3);
  ASSERT_TRUE(engine->load_scene(2));  // before any answer could be handed over
  ASSERT_EQ(score, nullptr);
  // The recorder counts an answer before passing it on, so these counts are reached even though
  // Score is gone.
  ASSERT_TRUE(
      step_until([this] { return recorder->posts_answered == 3 && recorder->lookups_answered == 1; }));
  // With Score alive the global lookup follows the country one; here the country answer arrives
  // too late to start it.
  EXPECT_EQ(recorder->lookups, std::vector<std::string>{kHomeCountry})
      << "no global lookup from a gone score";
  // The posts did succeed, as the next two checks show, but the message belongs to Score's
  // handling of the answer, which no longer happens.
  EXPECT_EQ(count_logged("Successfully submitted high score"), 0);
  EXPECT_EQ(recorder->posts_failed, 0);
  EXPECT_EQ(server_statistics().at("HighScore"), 3);
}

// A failure answered after the player left the run is still logged and, where the player is
// told of it, raised as a problem: the menu the player is in by then shows it.
struct LateFailureCase {
  const char* name;
  // Picks the lookup that fails: with a country set, the country lookup is sent first; with none,
  // Score goes straight to the global one.
  std::string country;
  bool refused_post;  // a point's post, refused; otherwise the server is down for the lookups
  std::string warning;
  // Whether the player sees the failure as a NetProblemMessage; the log gets it in either case.
  bool told;
};

// Found by GoogleTest through the type's namespace, so a failure names the case instead of dumping
// the bytes of the struct.
void PrintTo(const LateFailureCase& c, std::ostream* out) { *out << c.name; }

class LateFailure : public ScoreTest, public ::testing::WithParamInterface<LateFailureCase> {};

TEST_P(LateFailure, IsLoggedAndRaisedAfterTheSceneIsLeft) {
  const LateFailureCase& c = GetParam();
  // Logging in needs a running server, so this comes before stop_server.
  join(c.country);
  if (c.refused_post) {
    // Opening the scene first lets the lookups finish, which leaves the refused post as the only
    // failure.
    open_scene();
    recorder->refuse_posts = 1;
  } else {
    stop_server();
  }
  // Setup may have raised messages or logged lines of its own; clearing the list and marking the
  // log keep them out of the comparison.
  problems.messages.clear();
  const std::size_t mark = engine->log().entries().size();
  if (c.refused_post) {
    EventBroker::CallScoreSet(0);
    points(1);
    // The table is empty, so the first point already beats its lowest place and is posted.
    ASSERT_EQ(recorder->posts.size(), 1u);
  } else {
    ASSERT_TRUE(engine->load_scene(3));
    ASSERT_EQ(recorder->lookups.size(), 1u);
  }
  ASSERT_TRUE(engine->load_scene(2));  // before any answer could be handed over
  ASSERT_EQ(score, nullptr);
  // Compares with what was sent, so the same wait serves the post case and the lookup cases.
  ASSERT_TRUE(step_until([this] {
    return recorder->posts_answered == static_cast<int>(recorder->posts.size()) &&
           recorder->lookups_answered == static_cast<int>(recorder->lookups.size());
  }));
  ASSERT_EQ(recorder->failure_reports.size(), 1u);
  const std::string& report = recorder->failure_reports[0];
  ASSERT_FALSE(report.empty());

  const auto line = [](platform::LogLevel level, const std::string& text) {
    return std::string(engine::level_name(level)) + " " + text;
  };
  std::vector<std::string> complaints;
  const std::vector<engine::MemoryLog::Entry> entries = engine->log().entries();
  // Info lines are skipped, but any other line logged since the mark is kept, so an extra warning
  // or a second error fails the test. The warning must come before the report.
  for (std::size_t i = mark; i < entries.size(); ++i) {
    if (entries[i].level != platform::LogLevel::Info)
      complaints.push_back(line(entries[i].level, entries[i].text));
  }
  EXPECT_EQ(complaints, (std::vector<std::string>{line(platform::LogLevel::Warning, c.warning),
                                                  line(platform::LogLevel::Error, report)}));
  EXPECT_EQ(problems.messages, c.told ? std::vector<std::string>{report} : std::vector<std::string>{});
}

// GlobalLookup is the one case the player is not told about: it is logged like the others but
// raises no message.
const LateFailureCase kLateFailureCases[] = {
    {"RefusedPost", kHomeCountry, true,
     "Something went wrong with your Update score API call. Here's some debug information:", true},
    {"CountryLookup", kHomeCountry, false,
     "Something went wrong with your Get player data API call. Here's some debug information:", true},
    {"GlobalLookup", "", false,
     "Something went wrong with your Get player data API call. Here's some debug information:", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LateFailure, ::testing::ValuesIn(kLateFailureCases), scene_test::CaseName{});

}  // namespace
}  // namespace score_test
