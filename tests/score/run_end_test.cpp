// The end of a run: shields spent on wrong answers, the defeat once none is left, and what the
// run leaves behind: its score in the table, the posts it made, the events raised in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/score/score_fixture.hpp"

namespace score_test {
namespace {

std::string Post(int total, int lowest, int middle, int highest) {
  return "post HighScore=" + std::to_string(total) + " HighScore1=" + std::to_string(lowest) +
         " HighScore2=" + std::to_string(middle) + " HighScore3=" + std::to_string(highest) + " " +
         kHomeCountry + "=" + std::to_string(total);
}

const platform::Clip* ClipOf(const platform::AnimationPlayer* player) { return player->clip(); }

TEST_F(ScoreTest, DefeatWithoutAShieldEndsARunWhoseScoreStandsInTheTable) {
  join();
  open_scene();
  const std::size_t mark = traffic.mark();

  EventBroker::CallScoreSet(0);
  points(5);
  EventBroker::CallEnableButtons(1);  // a shield joker ends
  points(1);
  EventBroker::CallPlayerWasWrong();  // the shield takes it: a seventh point
  EXPECT_FALSE(defeat_panel->active_self());
  EventBroker::CallPlayerWasWrong();  // none left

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
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 7}));
  EXPECT_EQ(prefs().get_int(online::keys::kHighScore), 7);
  EXPECT_EQ(prefs().get_int(online::keys::kNewHighScore), 1);
  EXPECT_EQ(shown_table(), (std::vector<std::string>{"0", "0", "7", "7"}));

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
  configured_goals.notbadScoreGoal = 5;  // empty boards leave it in place
  open_scene();
  EventBroker::CallScoreSet(0);
  points(4);
  EventBroker::CallEnableButtons(0);   // a celebration ends
  EventBroker::CallEnableButtons(-1);  // a mode joker ends
  EXPECT_EQ(score->jokerShield, 0);
  EXPECT_EQ(ClipOf(score->ShieldAnimation), nullptr);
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

  score->Pause();
  mark = traffic.mark();
  score->GoToMainmenu();
  EXPECT_EQ(traffic.since(mark),
            (std::vector<std::string>{"PlaySound button", "DisableButtons false false"}));
  EXPECT_EQ(engine->clock().time_scale(), 1.0F);
  EXPECT_TRUE(panel_block->active_self());
  engine->step(kFrame);
  EXPECT_EQ(engine->active_index(), 2);
  EXPECT_EQ(table(), (std::vector<int>{0, 0, 3})) << "the abandoned run stands in the table";
  wait_for_posts();
  EXPECT_EQ(server_statistics().at("HighScore"), 3);
}

TEST_F(ScoreTest, AnswersArrivingAfterTheSceneIsGoneAreDroppedButThePostsLand) {
  join();
  seed_player("home-0", 50);
  ASSERT_TRUE(engine->load_scene(3));
  EventBroker::CallScoreSet(0);
  points(3);
  ASSERT_TRUE(engine->load_scene(2));  // before any answer could be handed over
  ASSERT_EQ(score, nullptr);
  ASSERT_TRUE(
      step_until([this] { return recorder->posts_answered == 3 && recorder->lookups_answered == 1; }));
  EXPECT_EQ(recorder->lookups, std::vector<std::string>{kHomeCountry})
      << "no global lookup from a gone score";
  EXPECT_EQ(count_logged("Successfully submitted high score"), 0);
  EXPECT_EQ(recorder->posts_failed, 0);
  EXPECT_EQ(server_statistics().at("HighScore"), 3);
}

}  // namespace
}  // namespace score_test
