// PendingStatistics: the writer's memory of statistic values whose completions have not run,
// which posts aggregate with instead of reading the table. A value it keeps after its job was
// undone, or drops before its completion ran, would be aggregated wrongly and then written.
#include <gtest/gtest.h>

#include <optional>

#include "backend/store/queries.hpp"

namespace {

using backend::store::PendingStatistics;

// Reduces a lookup to the value alone, so a test can compare it with a number or with nullopt; the
// reached part is checked through find where it matters.
std::optional<std::int32_t> value_of(const PendingStatistics& pending, std::int64_t player,
                                     const char* name) {
  std::optional<PendingStatistics::Value> found = pending.find(player, name);
  if (!found) return std::nullopt;
  return found->value;
}

// The usual course: a committed batch stays readable after end_batch and goes when forget is
// called with its number. Lookups need both player and name to match, so player 7's "HighScore1"
// and player 8's "HighScore" find nothing.
TEST(PendingStatisticsTest, KeepsACommittedValueUntilItsBatchIsForgotten) {
  PendingStatistics pending;
  pending.begin_batch(1);
  pending.begin_job();
  pending.set(7, "HighScore", {120, 10});
  pending.end_batch(true);
  EXPECT_EQ(value_of(pending, 7, "HighScore"), 120);
  EXPECT_EQ(pending.find(7, "HighScore")->reached, 10u);
  EXPECT_EQ(value_of(pending, 7, "HighScore1"), std::nullopt);
  EXPECT_EQ(value_of(pending, 8, "HighScore"), std::nullopt);

  // Batch 1 is later than 0, so its value must survive this call.
  pending.forget(0);
  EXPECT_EQ(value_of(pending, 7, "HighScore"), 120);
  pending.forget(1);
  EXPECT_EQ(value_of(pending, 7, "HighScore"), std::nullopt);
  EXPECT_EQ(pending.size(), 0u);
}

// Batch 2 overwrites "HighScore" but not "Germany". Forgetting batch 1 must therefore drop only
// "Germany": the 150 belongs to batch 2, whose completions are still to come.
TEST(PendingStatisticsTest, ForgettingABatchKeepsWhatALaterBatchReplaced) {
  PendingStatistics pending;
  pending.begin_batch(1);
  pending.begin_job();
  pending.set(7, "HighScore", {120, 10});
  pending.set(7, "Germany", {120, 11});
  pending.end_batch(true);
  pending.begin_batch(2);
  pending.begin_job();
  pending.set(7, "HighScore", {150, 12});
  pending.end_batch(true);

  pending.forget(1);
  EXPECT_EQ(value_of(pending, 7, "HighScore"), 150);
  EXPECT_EQ(value_of(pending, 7, "Germany"), std::nullopt);
  pending.forget(2);
  EXPECT_EQ(pending.size(), 0u);
}

// Undoing reaches back to the last begin_job and no further, and restores a value that an earlier
// batch left.
TEST(PendingStatisticsTest, AnUndoneJobLeavesWhatWasThereBefore) {
  PendingStatistics pending;
  pending.begin_batch(1);
  pending.begin_job();
  pending.set(7, "HighScore", {120, 10});
  pending.end_batch(true);

  pending.begin_batch(2);
  pending.begin_job();
  pending.set(8, "HighScore", {90, 11});
  pending.begin_job();
  pending.set(7, "HighScore", {150, 12});
  // The second write to the same key in one job: undoing must go back to 120 from before the job,
  // not to the 150 written just above.
  pending.set(7, "HighScore", {170, 13});
  pending.set(7, "HighScore1", {40, 14});
  pending.undo_job();
  EXPECT_EQ(value_of(pending, 7, "HighScore"), 120);
  EXPECT_EQ(pending.find(7, "HighScore")->reached, 10u);
  EXPECT_EQ(value_of(pending, 7, "HighScore1"), std::nullopt);
  EXPECT_EQ(value_of(pending, 8, "HighScore"), 90);  // an earlier job of the batch stays

  pending.end_batch(true);
  // Batch 1 was never forgotten by its own number, yet nothing may remain: forgetting 2 covers the
  // earlier batch as well.
  pending.forget(2);
  EXPECT_EQ(pending.size(), 0u);
}

// With end_batch(false) both jobs are undone, not just the latest one. Player 7 returns to the 120
// of batch 1, and player 8, who had no value before, has none again.
TEST(PendingStatisticsTest, AFailedBatchUndoesAllOfItsJobs) {
  PendingStatistics pending;
  pending.begin_batch(1);
  pending.begin_job();
  pending.set(7, "HighScore", {120, 10});
  pending.end_batch(true);

  pending.begin_batch(2);
  pending.begin_job();
  pending.set(7, "HighScore", {150, 11});
  pending.begin_job();
  pending.set(8, "HighScore", {90, 12});
  pending.end_batch(false);
  EXPECT_EQ(value_of(pending, 7, "HighScore"), 120);
  EXPECT_EQ(value_of(pending, 8, "HighScore"), std::nullopt);

  // The batch still awaiting its completions keeps its value until then.
  pending.forget(2);
  EXPECT_EQ(value_of(pending, 7, "HighScore"), std::nullopt);
}

// A set before the first batch or after the end of one leaves no entry, since no batch number
// exists under which forget could later remove it.
TEST(PendingStatisticsTest, WritesOutsideABatchAreNotRemembered) {
  PendingStatistics pending;
  pending.set(7, "HighScore", {120, 10});
  EXPECT_EQ(pending.size(), 0u);
  pending.begin_batch(1);
  pending.end_batch(true);
  pending.set(7, "HighScore", {130, 11});
  EXPECT_EQ(pending.size(), 0u);
}

}  // namespace
