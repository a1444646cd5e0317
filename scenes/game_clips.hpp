// The game scene's animation controllers: the states of the dealt card, the joker panel and its
// jokers, and the celebration effects, with their lengths and the moments they call the
// components. The front end draws each clip from its name, so only the timing lives here.
#pragma once

#include <memory>
#include <string_view>

#include "platform/animation.hpp"

namespace scenes {

namespace timing {
constexpr float kDeal = 0.6F;        // slides in and turns face up, then asks for its judgement
constexpr float kOutcome = 0.45F;    // right or wrong
constexpr float kToArchive = 0.45F;  // flies to the archive row
constexpr float kDealJokers = 0.9F;
constexpr float kCallCards = 0.3F;
constexpr float kPanelEnd = 0.5F;
constexpr float kJokerChosen = 0.8F;
constexpr float kDimIn = 0.8F;  // the offer's dim darkens the table
// An effect gives play back (kEffectStay - 0.1 s after it starts) by a call that dies with it,
// and it dies at the end of "GoOut", which a pause or a joker deal may start at any moment.
// "GoOut" is therefore longer than that by more than the longest frame (0.25 s), so play always
// comes back before the effect is gone.
constexpr float kEffectStay = 1.0F;
constexpr float kEffectOut = 1.2F;
static_assert(kEffectOut - 0.25F >= kEffectStay - 0.1F);
// Nor does play come back while a card dealt during the effect is still on its way.
static_assert(kEffectStay - 0.1F >= kDeal);
}  // namespace timing

// Set on the pressed joker's animator beside the "Chosen" every joker of the offer gets.
inline constexpr std::string_view kPickedBool = "Picked";

std::shared_ptr<const platform::AnimatorController> card_controller();
std::shared_ptr<const platform::AnimatorController> panel_controller();
std::shared_ptr<const platform::AnimatorController> dim_controller();
std::shared_ptr<const platform::AnimatorController> joker_controller();
std::shared_ptr<const platform::AnimatorController> effect_controller();
std::shared_ptr<const platform::AnimatorController> text_effect_controller();

}  // namespace scenes
