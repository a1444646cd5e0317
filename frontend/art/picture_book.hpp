// Turns a picture name into its picture: every picture the scenes name is drawn here by our
// own code ("card/QH", "joker/mode/RedBlack", "caption/7", "ui/button", ...), except the
// country flags ("DE"), which come from the flag set scripts/setup.sh installs (flag_book.hpp).
// The painter caches the results as textures; the tests render every name through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/art/fonts.hpp"
#include "frontend/art/picture.hpp"

namespace frontend {

// Names the art knows:
//   card/<rank><suit>   rank A, 2..10, J, Q, K; suit C, D, H, S
//   card/back, joker/back
//   joker/shield, joker/mode/<mode>      (HigherLower, RedBlack, Prime, EvenOdd, Clubs, ...)
//   caption/<0..13>                      (text table in captions.hpp)
//   ui/panel, ui/button, ui/button/<green|red|blue|white>, ui/field, ui/shield, ui/felt (also ui/table),
//   ui/glow effect/low, effect/mid, effect/high fx/glow, fx/card_shadow              (the painter's own)
//   <CC> (also flag/<CC>)                two capital letters: that country's flag, or the default
//   ffg                                  the default flag
// Anything else becomes a grey placeholder with the name printed on it, never an error.
Picture make_picture(Fonts& fonts, std::string_view name);

// Whether make_picture draws the name itself rather than a placeholder.
bool is_known_picture(std::string_view name);

// The 52 face names and the back, in suit then rank order.
std::vector<std::string> card_picture_names();

}  // namespace frontend
