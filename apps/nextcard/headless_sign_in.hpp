// Takes the headless game through the loading scene as a player would: on a first run it types
// the display name into the real field and presses the real confirm control (a default name
// passes the rules; a refused default gets a new number, a refused chosen name ends the play),
// closes the problem popups it reads, presses the retry control a few times after a failure,
// and once the main menu opens prints the road taken, the name, the country and the scores.
#pragma once

#include <cstdio>
#include <string>

namespace nextcard_app {

class HeadlessSignIn {
 public:
  // `name` empty: "Player" with a few random digits. Lines go to `out` (nullptr: silent).
  HeadlessSignIn(std::string name, std::FILE* out);

  // Once per frame, after the frame.
  void on_frame();
  // The road stopped for good: a chosen name was refused, or the retries ran out.
  bool failed() const { return failed_; }
  bool first_run() const { return first_run_; }
  const std::string& name() const { return name_; }

 private:
  void in_loading_scene();
  void arrived();
  void name_player();
  // Closes every open popup; returns the newest message.
  std::string close_popups();
  void say(const std::string& line);
  void give_up(const std::string& why);

  std::string name_;
  bool chosen_name_;
  std::FILE* out_;
  int last_scene_ = -1;
  bool first_run_ = false;
  bool announced_ = false;
  // Confirmed a name and waiting to see the backend take it.
  bool confirmed_ = false;
  int retries_ = 0;
  int names_tried_ = 0;
  bool failed_ = false;
};

}  // namespace nextcard_app
