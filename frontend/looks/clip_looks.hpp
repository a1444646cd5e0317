// How an animation clip looks, by its name: the scene data gives the clips their lengths and
// events, the front end gives them their motion. One table maps each clip name to a look
// function of the clip's normalised time; the painter applies the result to the object and
// everything under it. Unknown names draw the object as it stands.
#pragma once

#include <optional>
#include <string_view>

#include "platform/math.hpp"

namespace frontend {

// A change to how an object and its children are drawn, relative to where they stand.
struct Look {
  float dx = 0.0F;  // logical units, y up
  float dy = 0.0F;
  float rotation = 0.0F;  // degrees, counter-clockwise
  float scale_x = 1.0F;
  float scale_y = 1.0F;
  float alpha = 1.0F;
  // How far the cards in the subtree have turned face up: 1 face up, 0 face down, between
  // them a card on edge. Each card turns about its own centre.
  float turn = 1.0F;
  // A halo behind the object; alpha 0 draws none.
  platform::Color glow{1.0F, 1.0F, 1.0F, 0.0F};
  // The children's offsets from this object are scaled by this: 0 stacks them all on its
  // centre (a deck about to be dealt), 1 leaves them where they stand.
  float spread = 1.0F;
};

// A text a clip shows on an object that has no picture or label of its own while it plays
// (the "-1" of a spent joker), centred in the object's box; no text draws none.
struct ClipSign {
  std::string_view text;
  platform::Color color;
  // The text's size as a share of the box's height.
  float height = 0.8F;
};

struct ClipLook {
  std::string_view name;
  Look (*look)(float t);
  // Whether an object whose clip has finished (or not started) is still drawn; false for
  // clips that show a passing sign, such as the "-1" of a spent joker.
  bool visible_at_rest = true;
  ClipSign sign{};
};

// The entry for a clip name, or nothing for a name the table does not know.
const ClipLook* find_clip_look(std::string_view name);

// The look of a clip at normalised time t (clamped to [0, 1] for clips that end; looping
// clips pass their time through). Unknown names give the resting look.
Look look_for(std::string_view clip, float t);

// Combines two looks applied one over the other (a parent's and the object's own).
Look combine(const Look& outer, const Look& inner);

}  // namespace frontend
