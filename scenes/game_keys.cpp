#include "scenes/game_keys.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"

namespace scenes {
namespace {

platform::Object* find(platform::Object& parent, std::string_view name) {
  platform::Object* found = parent.child(name);
  if (found == nullptr)
    platform::log().error("game keys: no " + std::string(name) + " under " + parent.name());
  return found;
}

void bind_keys(platform::Object& parent, std::string_view name, const std::vector<std::string>& keys) {
  platform::Object* object = find(parent, name);
  if (object == nullptr) return;
  auto* button = object->get<platform::Button>();
  if (button == nullptr) {
    platform::log().error("game keys: " + std::string(name) + " under " + parent.name() + " is no button");
    return;
  }
  button->keys.insert(button->keys.end(), keys.begin(), keys.end());
}

// A mode's two answers: the left one on the Left arrow, the right one on the Right arrow, and
// each on its letters.
void answers(platform::Object& buttons, std::string_view left, std::vector<std::string> left_keys,
             std::string_view right, std::vector<std::string> right_keys) {
  left_keys.insert(left_keys.begin(), "left");
  right_keys.insert(right_keys.begin(), "right");
  bind_keys(buttons, left, left_keys);
  bind_keys(buttons, right, right_keys);
}

}  // namespace

void bind_game_keys(platform::Object& buttons, platform::Object& overlays) {
  // Only one mode's buttons are active at a time, so the modes share the arrows, and the suits'
  // questions share "y" and "n" with Not prime.
  answers(buttons, "Higher", {"up", "h"}, "Lower", {"down", "l"});
  answers(buttons, "Red", {"r"}, "Black", {"b"});
  answers(buttons, "Prime", {"p"}, "NotPrime", {"n"});
  answers(buttons, "Even", {"e"}, "Odd", {"o"});
  for (const char* suit : {"Clubs", "Spades", "Hearts", "Diamonds"})
    answers(buttons, suit, {"y"}, std::string("Not") + suit, {"n"});
  // Enter and Space take a panel's main button.
  const std::vector<std::string> confirm = {"return", "space"};
  if (platform::Object* defeat = find(overlays, "DefeatPanel")) bind_keys(*defeat, "PlayAgain", confirm);
  if (platform::Object* pause = find(overlays, "PausePanel")) bind_keys(*pause, "Resume", confirm);
}

}  // namespace scenes
