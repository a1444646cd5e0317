// Plays runs of the real game scene by a simple strategy, through the real buttons and real
// frames, after signing in through the loading scene (HeadlessSignIn) and pressing the main
// menu's play button, and reads the leaderboards in the menu after the last run (HeadlessBoards): higher when
// the face-up rank is low, the likelier answer in the other modes, the first joker offered. Prints each deal,
// answer, outcome, score, joker offer and the top three. The game's --headless mode and the end-to-end tests
// use it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_type.hpp"
#include "headless_boards.hpp"
#include "headless_sign_in.hpp"

namespace platform {
class Button;
class Object;
}  // namespace platform

namespace nextcard_app {

struct RunRecord {
  int score = 0;
  int answers = 0;
  int wrong = 0;
  int shields_spent = 0;
  int joker_offers = 0;
  std::vector<std::string> modes_played;
};

class HeadlessPlayer {
 public:
  // Writes its lines to `out` (nullptr: silent). `name`: the display name a first run chooses
  // (empty: a default that passes the rules).
  HeadlessPlayer(int runs, std::FILE* out, std::string name = {});
  ~HeadlessPlayer();
  HeadlessPlayer(const HeadlessPlayer&) = delete;
  HeadlessPlayer& operator=(const HeadlessPlayer&) = delete;

  // Once per frame, after the frame: presses what a player would press.
  void on_frame();
  bool finished() const { return finished_ || sign_in_.failed(); }
  // The loading scene stopped the play (a refused name, a backend that stayed away).
  bool failed() const { return sign_in_.failed(); }
  const std::vector<RunRecord>& runs() const { return records_; }
  // Whether no backend request waits for its answer: after the last run the boards are read only
  // once the run's last posts have landed, or a board could show a total one post behind.
  void set_network_idle(std::function<bool()> idle) { network_idle_ = std::move(idle); }

  // Broker traffic it follows.
  void SetupCard(CardType& card, int id);
  void ScoreSet(int number);
  void PlayerWasWrong();
  void ChangeGameMode(const std::string& mode);
  void DisableButtons(bool joker, bool effect);

 private:
  void say(const std::string& line);
  bool choose_joker();
  bool answer();
  void run_over();
  void follow_score();
  std::string answer_for(const std::string& mode) const;

  int runs_wanted_;
  std::FILE* out_;
  HeadlessSignIn sign_in_;
  HeadlessBoards boards_;
  // The last run is over; the player went back to the menu for the boards.
  bool runs_done_ = false;
  std::function<bool()> network_idle_;
  bool boards_started_ = false;
  std::vector<RunRecord> records_;
  bool finished_ = false;
  bool run_closed_ = false;
  bool offer_shown_ = false;
  const CardType* face_up_ = nullptr;
  const CardType* dealt_ = nullptr;
  std::string mode_ = "higherlower";
  int shields_ = 0;
};

}  // namespace nextcard_app
