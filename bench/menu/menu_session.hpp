// The game as a player meets it, for the menu benchmarks: the embedded backend on a records
// folder (seeded or not), the engine with the game's scenes and the HTTP client, the headless
// sign-in through the loading scene, then the main menu's leaderboards tab pressed like a
// player would. The benchmarks step the frames themselves and read the board's rows. One
// session at a time: its engine installs itself as the game's services.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {
class Engine;
}
namespace online {
class HttpBackend;
}
namespace platform {
class Object;
}
namespace nextcard_app {
class EmbeddedBackend;
class HeadlessSignIn;
}  // namespace nextcard_app

namespace bench_menu {

struct SessionOptions {
  // The embedded backend's data folder (its records live in its "backend" folder).
  std::filesystem::path backend_dir;
  // The game's preferences and device identifier; empty keeps them in memory (a new player).
  std::filesystem::path game_dir;
  // The display name a first run types; empty: "Bench" and six random digits, a name no
  // seeded player has (they are "Player" and their number).
  std::string name;
  std::uint32_t seed = 11;
};

// One board answer seen in the scene.
struct BoardArrival {
  bool arrived = false;
  // From the press to the end of the frame in which the board's first rows exist, and to the
  // end of the frame in which the whole board does (the player's own row included).
  double rows_seconds = 0.0;
  double complete_seconds = 0.0;
  int rows_frames = 0;
  int complete_frames = 0;
  int rows = 0;
  // The longest of those frames (the one that makes the rows, as a rule).
  double longest_frame_seconds = 0.0;
  // The server's own time for the requests it answered meanwhile, from its request log.
  double server_seconds = 0.0;
  int requests = 0;
  // From the press to the server's answer to the board request leaving its router.
  double answered_seconds = 0.0;
};

class MenuSession {
 public:
  static constexpr float kFrame = 1.0F / 60.0F;

  explicit MenuSession(const SessionOptions& options);
  ~MenuSession();
  MenuSession(const MenuSession&) = delete;
  MenuSession& operator=(const MenuSession&) = delete;

  engine::Engine& engine() { return *engine_; }

  // The set-up steps below run frames of 1/60 s at 60 Hz of wall time, as the window does, so
  // the scenes' waits and the backend's answers keep their usual proportion.
  //
  // Until the sign-in has opened the main menu; false when it failed or took too long.
  bool reach_menu(std::chrono::duration<double> timeout);
  // Presses the leaderboards tab and waits for the own country's board to settle.
  bool open_boards(std::chrono::duration<double> timeout);
  // Presses the "World" button and steps frames until its board is complete (the first 100
  // places and the own row, or fewer when the board is shorter), at most `timeout`.
  // `realtime` feeds each frame the wall time since the last one, as a loop that runs as fast
  // as it can would; otherwise every frame is 1/60 s of game time.
  BoardArrival press_world(std::chrono::duration<double> timeout, bool realtime);
  // Presses the own country's button and waits until the world board is gone and the new one
  // has settled.
  bool press_my_country(std::chrono::duration<double> timeout);
  // Chooses another country in the list under the buttons and waits likewise.
  bool choose_country(std::string_view country, std::chrono::duration<double> timeout);

  // The board's rows: the active children of its content, in order.
  static std::vector<platform::Object*> rows();
  static bool own_row(const platform::Object& row);
  // Problem popups open now.
  static int open_popups();
  // "place. name score" of a row.
  static std::string describe(platform::Object& row);

 private:
  bool press(std::string_view object);
  void paced_step();
  // Steps until the rows are new (none of `before`) and unchanged for `still_frames` frames
  // and `still_time`.
  bool settle(const std::unordered_set<const platform::Object*>& before, int still_frames,
              std::chrono::duration<double> still_time, std::chrono::duration<double> timeout);

  // The request log's lines land here, from the server's threads.
  void served(std::string_view line);

  std::mutex served_mutex_;
  double served_seconds_ = 0.0;
  int served_requests_ = 0;
  std::chrono::steady_clock::time_point first_served_{};
  std::unique_ptr<nextcard_app::EmbeddedBackend> backend_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<online::HttpBackend> client_;
  std::unique_ptr<nextcard_app::HeadlessSignIn> sign_in_;
  std::chrono::steady_clock::time_point next_frame_{};
};

std::unordered_set<const platform::Object*> row_set();

// Makes `backend_dir` an embedded backend's data folder whose records hold a seeded board of
// `players` players, unless a finished seed of that size is there already (an unfinished or
// different one is removed first). Returns the seconds the seeding took, 0 when reused.
double ensure_seeded_board(const std::filesystem::path& backend_dir, std::int64_t players);

}  // namespace bench_menu
