// From a press of the leaderboards' "World" button to its rows in the scene: the first 100
// places and the player's own row under them, on the embedded backend serving a seeded board
// of 10,000 and of 1,000,000 players. The engine's frames run as fast as they go (each fed the
// wall time since the last); a repetition is the wall time from the press to the end of the
// frame in which the whole board exists. Between repetitions the own country's board is
// shown again and left to settle: the own country's board, as on opening the tab, or the same
// full board of another country at both sizes.
//
// The boards are seeded once into NEXTCARD_BENCH_BOARDS (default /tmp/nextcard-board-bench),
// one folder per size, and reused by later runs with the same player signed in again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(30);

std::filesystem::path boards_root() {
  const char* folder = std::getenv("NEXTCARD_BENCH_BOARDS");
  if (folder != nullptr && *folder != '\0') return folder;
  return std::filesystem::temp_directory_path() / "nextcard-board-bench";
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Board {
  std::int64_t players = 0;
  std::unique_ptr<bench_menu::MenuSession> session;
  std::string error;
};

// One at a time: an engine installs itself as the game's services, so a second one alive
// would take them over from the first.
std::unique_ptr<Board>& current_board() {
  static std::unique_ptr<Board> current;
  return current;
}

// Seeds (or reuses) the board, starts the backend on it, signs the player in and opens the
// boards tab; one cold press of "World" then tells the first press apart from the rest.
Board& board(std::int64_t players) {
  std::unique_ptr<Board>& slot = current_board();
  if (slot && slot->players == players) return *slot;
  slot.reset();
  slot = std::make_unique<Board>();
  slot->players = players;
  const std::filesystem::path folder = boards_root() / ("players-" + std::to_string(players));
  auto started = Clock::now();
  const double seeded = bench_menu::ensure_seeded_board(folder, players);
  if (seeded > 0.0)
    std::fprintf(stderr, "board of %lld players seeded into %s in %.1f s\n", static_cast<long long>(players),
                 folder.c_str(), seeded);
  else
    std::fprintf(stderr, "board of %lld players reused from %s\n", static_cast<long long>(players),
                 folder.c_str());
  // The player of an earlier run signs in again; one whose first sign-in did not finish is
  // replaced by a new one (one more player on the board).
  const std::filesystem::path signed_in = folder / "signed-in";
  if (!std::filesystem::exists(signed_in)) std::filesystem::remove_all(folder / "game");
  started = Clock::now();
  bench_menu::SessionOptions options;
  options.backend_dir = folder;
  options.game_dir = folder / "game";
  slot->session = std::make_unique<bench_menu::MenuSession>(options);
  std::fprintf(stderr, "  backend started in %.1f s\n", seconds_since(started));
  started = Clock::now();
  bench_menu::MenuSession& session = *slot->session;
  if (!session.reach_menu(kTimeout)) {
    slot->error = "the sign-in did not reach the main menu";
    return *slot;
  }
  if (!session.open_boards(kTimeout)) {
    slot->error = "the own country's board did not settle";
    return *slot;
  }
  std::ofstream(signed_in) << "\n";
  std::fprintf(stderr, "  signed in and boards open in %.1f s (%zu rows of the own country)\n",
               seconds_since(started), bench_menu::MenuSession::rows().size());
  const bench_menu::BoardArrival cold = session.press_world(kTimeout, true);
  if (!cold.arrived) {
    slot->error = "the world board did not arrive";
    return *slot;
  }
  std::fprintf(
      stderr,
      "  first press: %d rows in %.2f ms (%d frames, the longest %.2f ms), the first rows after %.2f ms;"
      " the server's time %.2f ms for %d requests\n",
      cold.rows, cold.complete_seconds * 1e3, cold.complete_frames, cold.longest_frame_seconds * 1e3,
      cold.rows_seconds * 1e3, cold.server_seconds * 1e3, cold.requests);
  return *slot;
}

// The panel a press starts from, set again before each repetition.
enum class From { OwnCountry, FullBoard };

// The most populous country of the seeded boards: a full panel at either size.
constexpr std::string_view kFullCountry = "Afghanistan";

bool show_board_before(bench_menu::MenuSession& session, From from) {
  return from == From::OwnCountry ? session.press_my_country(kTimeout)
                                  : session.choose_country(kFullCountry, kTimeout);
}

void world_presses(benchmark::State& state, From from) {
  Board& b = board(state.range(0));
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  bench_menu::MenuSession& session = *b.session;
  bench_menu::BoardArrival arrival;
  std::size_t rows_before = 0;
  for (auto _ : state) {
    if (!show_board_before(session, from)) {
      state.SkipWithError("the board before the press did not settle");
      return;
    }
    rows_before = bench_menu::MenuSession::rows().size();
    arrival = session.press_world(kTimeout, true);
    if (!arrival.arrived) {
      state.SkipWithError("the world board did not arrive");
      return;
    }
    state.SetIterationTime(arrival.complete_seconds);
  }
  state.counters["rows_before"] = static_cast<double>(rows_before);
  state.counters["rows"] = arrival.rows;
  state.counters["frames"] = arrival.complete_frames;
  state.counters["first_rows_ms"] = arrival.rows_seconds * 1e3;
  state.counters["longest_frame_ms"] = arrival.longest_frame_seconds * 1e3;
  state.counters["answered_ms"] = arrival.answered_seconds * 1e3;
  state.counters["server_ms"] = arrival.server_seconds * 1e3;
  state.counters["requests"] = arrival.requests;
  state.counters["popups"] = bench_menu::MenuSession::open_popups();
}

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// As a player meets it: the boards tab shows the own country's board, then "World".
void BM_WorldPressFromOwnCountry(benchmark::State& state) { world_presses(state, From::OwnCountry); }
// From the same full panel at both sizes (another country's first 100 places), so the two
// differ by the board behind the press alone.
void BM_WorldPressFromFullBoard(benchmark::State& state) { world_presses(state, From::FullBoard); }

// Both starting panels on one board, then on the other: each board's backend starts once.
#define WORLD_PRESS_CASE(bench, players)   \
  BENCHMARK(bench)                         \
      ->ArgName("players")                 \
      ->Arg(players)                       \
      ->UseManualTime()                    \
      ->Iterations(1)                      \
      ->Repetitions(30)                    \
      ->DisplayAggregatesOnly(true)        \
      ->ComputeStatistics("min", smallest) \
      ->ComputeStatistics("max", largest)  \
      ->Unit(benchmark::kMillisecond)
WORLD_PRESS_CASE(BM_WorldPressFromOwnCountry, 10'000);
WORLD_PRESS_CASE(BM_WorldPressFromFullBoard, 10'000);
WORLD_PRESS_CASE(BM_WorldPressFromOwnCountry, 1'000'000);
WORLD_PRESS_CASE(BM_WorldPressFromFullBoard, 1'000'000);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The sessions stop their engines and backends before the process ends.
  current_board().reset();
  benchmark::Shutdown();
  return 0;
}
