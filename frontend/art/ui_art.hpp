// Interface pictures: panels, buttons, the text field, the shield icon, celebration bursts and
// captions, flags, the felt table and the soft glow and shadow the painter puts under things,
// and the placeholder for names nothing else draws. Made by the picture book.
#pragma once

#include <string_view>

#include "frontend/art/fonts.hpp"
#include "frontend/art/picture.hpp"

namespace frontend {

Picture panel_picture();
// variant: "" (gold), "green", "red", "blue", "white", "grey"; another gives the gold one.
Picture button_picture(std::string_view variant);
Picture field_picture();
Picture shield_icon();
// level: 0 low, 1 mid, 2 high.
Picture effect_picture(int level);
// Index 0 to 13 of the caption table; another index gives an empty picture.
Picture caption_picture(Fonts& fonts, int index);
// A stand-in when the flag set is not installed; colours come from the code so every country
// keeps its own, and a code, when given, is printed on it.
Picture flag_picture(Fonts& fonts, std::string_view code);
Picture placeholder_picture(Fonts& fonts, std::string_view name);
Picture felt_picture();
Picture glow_picture();
Picture card_shadow_picture();

}  // namespace frontend
