// Work handed to the main thread: runs at the start of the next frame, in posting order.
#include "engine/main_thread_queue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "platform/services.hpp"

namespace engine_test {
namespace {

TEST(MainThreadQueueTest, WorkPostedFromOtherThreadsRunsInPostingOrderOnTheNextFrame) {
  engine::Engine engine;
  std::vector<int> ran;
  std::vector<std::thread> posters;
  posters.reserve(3);
  // Each thread's own items must keep their order; a shared counter gives the global order.
  std::mutex order_mutex;
  std::vector<int> posted;
  for (int t = 0; t < 3; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::lock_guard lock(order_mutex);
        const int id = t * 1000 + i;
        posted.push_back(id);
        platform::main_thread().post([&ran, id] { ran.push_back(id); });
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before a frame";
  engine.step(0.1F);
  EXPECT_EQ(ran, posted);
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextFrame) {
  engine::MemoryLog log;
  engine::MainThreadQueue queue(log);
  std::vector<std::string> ran;
  queue.post([&] {
    ran.push_back("first");
    queue.post([&] { ran.push_back("posted by first"); });
  });
  queue.post([] { throw std::runtime_error("work broke"); });
  queue.post([&] { ran.push_back("after the failure"); });
  EXPECT_EQ(queue.drain(), 3U);
  EXPECT_THAT(ran, ::testing::ElementsAre("first", "after the failure"));
  EXPECT_TRUE(log.contains(platform::LogLevel::Error, "main-thread work failed: work broke"));
  EXPECT_EQ(queue.pending(), 1U);
  queue.drain();
  EXPECT_THAT(ran, ::testing::ElementsAre("first", "after the failure", "posted by first"));
}

}  // namespace
}  // namespace engine_test
