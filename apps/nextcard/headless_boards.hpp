// Reads the leaderboards as a player would once the runs are over: in the main menu it presses
// the leaderboards tab, waits for the own country's board to settle and prints it, then presses
// the world button and prints the first rows and the player's own row with its place.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace nextcard_app {

class HeadlessBoards {
 public:
  explicit HeadlessBoards(std::FILE* out) : out_(out) {}

  // Once per frame in the main menu; true once both boards are printed.
  bool on_frame();

 private:
  enum class Step { OpenTab, CountryBoard, GlobalBoard, Done };
  // Whether the rows have stayed the same for a while (the answers are in).
  bool settled();
  void print_board(const std::string& title, int first_rows);
  void say(const std::string& line);

  std::FILE* out_;
  Step step_ = Step::OpenTab;
  std::string last_rows_;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point waited_since_;
  std::chrono::steady_clock::time_point changed_at_;
};

}  // namespace nextcard_app
