// One data folder, one holder of its records: a second server (in this process or another) or
// the game's embedded backend on the same folder is refused, with or without server.lock, and
// the first serves on and keeps what it acknowledged.
#include <gtest/gtest.h>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "tests/server/calls.hpp"
#include "tests/server/server_process.hpp"

namespace server_testing {
namespace {

class RecordsLock : public backend::testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // Where the game's embedded backend keeps its records under the game's folder dir_/game.
    settings_.data_dir = dir_.path() / "game" / "backend";
    title_text_ = backend::testing::title_json({{"HighScore", "Max", true}});
  }
};

TEST_F(RecordsLock, EveryOtherOpenerIsRefusedWhileTheFirstServesOn) {
  start();
  Login player = login("first-writer");
  post_statistics(player.ticket, {{"HighScore", 100}});
  // Left behind by older servers; it decides nothing.
  std::filesystem::remove(settings_.data_dir / "server.lock");
  const std::string folder = settings_.data_dir.string();

  backend::Server second(settings_);
  try {
    second.start();
    ADD_FAILURE() << "a second server started on " << folder;
    second.stop();
  } catch (const backend::StartError& refused) {
    EXPECT_NE(std::string(refused.what()).find(folder + " is in use"), std::string::npos) << refused.what();
  }

  Finished program = run_to_end({"--data-dir", folder, "--listen", "127.0.0.1:0"}, dir_.path());
  EXPECT_FALSE(program.exit.signalled);
  EXPECT_EQ(program.exit.code, 1) << program.err;
  EXPECT_NE(program.err.find(folder + " is in use"), std::string::npos) << program.err;

  nextcard_app::EmbeddedBackendOptions game;
  game.data_dir = dir_.path() / "game";
  game.log = [](std::string_view) {};
  try {
    nextcard_app::EmbeddedBackend embedded(std::move(game));
    ADD_FAILURE() << "the embedded backend started on " << folder << " at " << embedded.base_url();
  } catch (const backend::StartError& refused) {
    EXPECT_NE(std::string(refused.what()).find(folder + " is in use"), std::string::npos) << refused.what();
  }

  post_statistics(player.ticket, {{"HighScore", 200}});
  stop();
  start();
  Login back = login("first-writer");
  EXPECT_EQ(back.play_fab_id, player.play_fab_id);
  TestClient client(base_url());
  EXPECT_EQ(statistics_of(client, back.ticket)["HighScore"], 200);
}

TEST_F(RecordsLock, TheFolderIsFreeOnceTheHolderStops) {
  start();
  stop();
  nextcard_app::EmbeddedBackendOptions game;
  game.data_dir = dir_.path() / "game";
  game.log = [](std::string_view) {};
  {
    nextcard_app::EmbeddedBackend embedded(std::move(game));
    EXPECT_FALSE(embedded.base_url().empty());
  }
  start();
  EXPECT_FALSE(login("after-the-game").play_fab_id.empty());
}

}  // namespace
}  // namespace server_testing
