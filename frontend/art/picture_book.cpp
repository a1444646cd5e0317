/*
 * Maps a picture name to the function that draws it by testing exact names and prefixes in order
 * and returning at the first match. An empty Picture is the internal signal for a name without a
 * drawing, such as a caption index out of range, and make_picture answers it with a placeholder.
 * The same set of names is spelled out twice, once to draw and once so that is_known_picture can
 * answer without drawing. A new name therefore has to be entered in both.
 */
#include "frontend/art/picture_book.hpp"

#include <array>
#include <charconv>

#include "frontend/art/captions.hpp"
#include "frontend/art/card_art.hpp"
#include "frontend/art/flag_book.hpp"
#include "frontend/art/sign_art.hpp"
#include "frontend/art/ui_art.hpp"

namespace frontend {
namespace {

constexpr std::array<std::string_view, 13> kRanks{"A", "2", "3",  "4", "5", "6", "7",
                                                  "8", "9", "10", "J", "Q", "K"};
constexpr std::string_view kSuits = "CDHS";

// `rest` is written only on a match and points into the caller's text, so it must not outlive the
// name.
bool starts_with(std::string_view text, std::string_view prefix, std::string_view& rest) {
  if (!text.starts_with(prefix)) return false;
  rest = text.substr(prefix.size());
  return true;
}

// The whole text must be the number: "7" gives 7, "7x" stops before the end and is refused, and a
// value too large for int sets the error. A minus sign does parse, so the range is checked later,
// by caption_picture or is_known_picture.
bool parse_index(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// The last character is the suit and whatever precedes it the rank, so "10H" splits into "10" and
// 'H' without a special case. "1H" fails because "1" is not in kRanks.
bool is_card_face(std::string_view rest) {
  if (rest.size() < 2) return false;
  const std::string_view rank = rest.substr(0, rest.size() - 1);
  const char suit = rest.back();
  if (kSuits.find(suit) == std::string_view::npos) return false;
  for (const std::string_view known : kRanks) {
    if (rank == known) return true;
  }
  return false;
}

bool is_flag_code(std::string_view code) {
  return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// Game code names a flag by its bare country code ("DE"), the default flag "ffg"; "flag/DE" is
// the same picture under the book's own prefix.
constexpr std::string_view kDefaultFlag = "ffg";

// The picture for a known name; an empty picture when the name is not one of ours.
Picture draw(Fonts& fonts, std::string_view name) {
  std::string_view rest;
  // A joker not yet turned over shows the same back as the deck.
  if (name == "card/back" || name == "joker/back") return card_back(fonts);
  if (starts_with(name, "card/", rest) && is_card_face(rest)) {
    return card_face(fonts, rest.substr(0, rest.size() - 1), rest.back());
  }
  if (name == "joker/shield") return shield_joker(fonts);
  if (starts_with(name, "joker/mode/", rest) && !rest.empty()) return mode_joker(fonts, rest);
  if (int index = 0; starts_with(name, "caption/", rest) && parse_index(rest, index)) {
    return caption_picture(fonts, index);
  }
  if (name == "ui/panel") return panel_picture();
  if (name == "ui/button") return button_picture("");
  if (starts_with(name, "ui/button/", rest) &&
      (rest == "green" || rest == "red" || rest == "blue" || rest == "white" || rest == "grey")) {
    return button_picture(rest);
  }
  if (name == "ui/field") return field_picture();
  if (name == "ui/shield") return shield_icon();
  // The table and the glow under the deck are named by what they are in the scene.
  if (name == "ui/felt" || name == "ui/table") return felt_picture();
  if (name == "ui/glow") return glow_picture();
  if (name == "effect/low") return effect_picture(0);
  if (name == "effect/mid") return effect_picture(1);
  if (name == "effect/high") return effect_picture(2);
  // A bare code is two capitals with no slash, so this test cannot take a prefixed name away from
  // the tests around it.
  if (is_flag_code(name)) return flag_book().flag(fonts, name);
  if (starts_with(name, "flag/", rest) && is_flag_code(rest)) return flag_book().flag(fonts, rest);
  if (name == kDefaultFlag) return flag_book().default_flag(fonts);
  if (name == "fx/glow") return glow_picture();
  if (name == "fx/card_shadow") return card_shadow_picture();
  if (name == "fx/tick") return tick_sign();
  if (name == "fx/cross") return cross_sign();
  if (name == "fx/vignette") return edge_vignette();
  if (name == "fx/shade_low") return low_shade();
  return {};
}

}  // namespace

Picture make_picture(Fonts& fonts, std::string_view name) {
  Picture picture = draw(fonts, name);
  if (picture.canvas.empty()) picture = placeholder_picture(fonts, name);
  return picture;
}

bool is_known_picture(std::string_view name) {
  std::string_view rest;
  // Has to come before the "card/" branch below, which returns at once and would reject "back" as
  // a face.
  if (name == "card/back" || name == "joker/back" || name == "joker/shield") return true;
  if (starts_with(name, "card/", rest)) return is_card_face(rest);
  if (starts_with(name, "joker/mode/", rest)) return !rest.empty();
  // A caption whose number does not parse falls through to the list of fixed names and ends as
  // unknown.
  if (int index = 0; starts_with(name, "caption/", rest) && parse_index(rest, index)) {
    return index >= 0 && index < static_cast<int>(kCaptions.size());
  }
  if (starts_with(name, "ui/button/", rest)) {
    return rest == "green" || rest == "red" || rest == "blue" || rest == "white" || rest == "grey";
  }
  if (is_flag_code(name) || name == kDefaultFlag) return true;
  if (starts_with(name, "flag/", rest)) return is_flag_code(rest);
  for (const std::string_view own :
       {"ui/panel", "ui/button", "ui/field", "ui/shield", "ui/felt", "ui/table", "ui/glow", "effect/low",
        "effect/mid", "effect/high", "fx/glow", "fx/card_shadow", "fx/tick", "fx/cross", "fx/vignette", "fx/shade_low"}) {
    if (name == own) return true;
  }
  return false;
}

std::vector<std::string> card_picture_names() {
  std::vector<std::string> names;
  // Starts with "card/AC" and runs through the clubs first; the back is the 53rd and last entry.
  for (const char suit : kSuits) {
    for (const std::string_view rank : kRanks) names.push_back("card/" + std::string(rank) + suit);
  }
  names.emplace_back("card/back");
  return names;
}

}  // namespace frontend
