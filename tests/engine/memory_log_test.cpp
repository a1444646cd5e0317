// The memory log: entries in order with their levels, searchable, safe across threads, the
// oldest dropped and counted past its capacity.
#include "engine/memory_log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace engine_test {
namespace {

using platform::LogLevel;

TEST(MemoryLogTest, KeepsEntriesInOrderWithTheirLevels) {
  engine::MemoryLog log;
  log.info("first");
  log.warning("Something went wrong with your request");
  log.error("Here's some debug information:");
  EXPECT_THAT(log.entries(),
              ::testing::ElementsAre(
                  engine::MemoryLog::Entry{LogLevel::Info, "first"},
                  engine::MemoryLog::Entry{LogLevel::Warning, "Something went wrong with your request"},
                  engine::MemoryLog::Entry{LogLevel::Error, "Here's some debug information:"}));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "went wrong"));
  EXPECT_FALSE(log.contains(LogLevel::Error, "went wrong")) << "the level must match too";
  EXPECT_EQ(log.count(LogLevel::Error), 1U);
  log.clear();
  EXPECT_TRUE(log.entries().empty());
}

// Four writers share one log without a lock of their own, so this also exercises the log's own
// locking. The order between threads is left open; the total and one known line are what count.
TEST(MemoryLogTest, WritersOnManyThreadsLoseNothing) {
  engine::MemoryLog log;
  std::vector<std::thread> writers;
  writers.reserve(4);
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&log, t] {
      for (int i = 0; i < 500; ++i) log.info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // Every writer must be joined before the counts are read, so that 4 threads of 500 lines give
  // exactly 2000.
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(log.count(LogLevel::Info), 2000U);
  EXPECT_TRUE(log.contains(LogLevel::Info, "thread 3 line 499"));
}

TEST(MemoryLogTest, PastItsCapacityDropsTheOldestAndCountsThem) {
  engine::MemoryLog log(false, 3);
  for (int i = 1; i <= 5; ++i) log.info("line " + std::to_string(i));
  log.error("last");
  EXPECT_THAT(log.entries(), ::testing::ElementsAre(engine::MemoryLog::Entry{LogLevel::Info, "line 4"},
                                                    engine::MemoryLog::Entry{LogLevel::Info, "line 5"},
                                                    engine::MemoryLog::Entry{LogLevel::Error, "last"}));
  EXPECT_EQ(log.dropped(), 3U);
  EXPECT_FALSE(log.contains(LogLevel::Info, "line 1"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "last"));
  EXPECT_EQ(log.count(LogLevel::Info), 2U);
  // Clearing resets the dropped counter as well as the entries, so a cleared log counts from zero
  // again.
  log.clear();
  EXPECT_EQ(log.dropped(), 0U);
  EXPECT_TRUE(log.entries().empty());
}

TEST(MemoryLogTest, ADefaultLogKeepsALongSessionsLatestLines) {
  engine::MemoryLog log;
  // Going 250 over the capacity pushes out frames 0 to 249, so the oldest entry left is "frame
  // 250" and the newest is numbered written - 1.
  const std::size_t written = engine::MemoryLog::kDefaultCapacity + 250;
  for (std::size_t i = 0; i < written; ++i) log.info("frame " + std::to_string(i));
  EXPECT_EQ(log.entries().size(), engine::MemoryLog::kDefaultCapacity);
  EXPECT_EQ(log.dropped(), 250U);
  EXPECT_TRUE(log.contains(LogLevel::Info, "frame " + std::to_string(written - 1)));
  EXPECT_EQ(log.entries().front().text, "frame 250");
}

}  // namespace
}  // namespace engine_test
