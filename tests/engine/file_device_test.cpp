// The device identifier: made once, stable across restarts, apart from the preferences.
#include "engine/file_device.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/engine.hpp"
#include "engine/memory_log.hpp"
#include "platform/services.hpp"
#include "tests/engine/recorder.hpp"

namespace engine_test {
namespace {

TEST(FileDeviceTest, IdentifierIsMadeOnceAndStableAcrossRestarts) {
  TempDir dir;
  engine::MemoryLog log;
  std::string first;
  {
    // The scope ends the first device before the second is made, so the two have only the file in
    // common, as after a restart.
    engine::FileDevice device(dir / "device-id", log);
    first = device.unique_identifier();
  }
  engine::FileDevice again(dir / "device-id", log);
  EXPECT_TRUE(engine::FileDevice::is_identifier(first)) << first;
  EXPECT_EQ(again.unique_identifier(), first);
  // Making an identifier where no file exists yet is the normal first start and logs nothing.
  EXPECT_TRUE(log.entries().empty());
}

TEST(FileDeviceTest, IdentifiersOfDifferentDevicesDiffer) {
  std::set<std::string> seen;
  // The set drops repeats, so 50 entries mean that no two identifiers were equal.
  for (int i = 0; i < 50; ++i) seen.insert(engine::FileDevice::make_identifier());
  EXPECT_EQ(seen.size(), 50U);
}

TEST(FileDeviceTest, IdentifierSurvivesDeletingAllPreferences) {
  TempDir dir;
  engine::EngineOptions options;
  options.data_dir = dir.path();
  std::string first;
  {
    engine::Engine engine(options);
    first = platform::device().unique_identifier();
    platform::preferences().set_string("AccountId", "ABC");
    // Each step writes the preferences, so the second engine reads a store that was filled and
    // then emptied on disk. The identifier survives because it has its own file in that folder.
    engine.step(0.1F);
    platform::preferences().delete_all();
    engine.step(0.1F);
  }
  engine::Engine engine(options);
  EXPECT_FALSE(platform::preferences().has_key("AccountId"));
  EXPECT_EQ(platform::device().unique_identifier(), first);
}

TEST(FileDeviceTest, DamagedIdentifierFileIsReplaced) {
  TempDir dir;
  std::ofstream(dir / "device-id") << "not an identifier\n";
  engine::MemoryLog log;
  engine::FileDevice device(dir / "device-id", log);
  EXPECT_TRUE(engine::FileDevice::is_identifier(device.unique_identifier()));
  EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "device identifier file"));
  // Another device on the same path must get the replacement, so it was written to the file and
  // not only held in memory.
  engine::FileDevice again(dir / "device-id", log);
  EXPECT_EQ(again.unique_identifier(), device.unique_identifier());
}

TEST(FileDeviceTest, QuitIsAFlagTheRunLoopReads) {
  engine::MemoryLog log;
  engine::FileDevice device({}, log);
  EXPECT_FALSE(device.quit_requested());
  device.quit();
  EXPECT_TRUE(device.quit_requested());
  device.clear_quit();
  EXPECT_FALSE(device.quit_requested());
}

}  // namespace
}  // namespace engine_test
