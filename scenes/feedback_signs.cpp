#include "scenes/feedback_signs.hpp"

#include <string>

#include "platform/renderers.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/layout.hpp"

namespace scenes {
namespace {

constexpr platform::Color kGold{1.0F, 0.85F, 0.3F, 1.0F};

platform::AnimationPlayer& clip(platform::Object& object, const char* name, float length) {
  auto& player = object.add<platform::AnimationPlayer>();
  player.clips = {{name, length, false, {}}};
  return player;
}

}  // namespace

PlayFeedback& add_feedback_signs(platform::Object& overlays) {
  platform::Object& root = place(overlays, "Feedback", 0.0F, 0.0F);
  auto& feedback = root.add<PlayFeedback>();

  // A red edge around the table on a wrong answer.
  platform::Object& flash = place(root, "WrongFlash", 0.0F, 0.0F);
  image(flash, "fx/vignette", kScreenWidth, kScreenHeight, {1.0F, 0.2F, 0.15F, 1.0F});
  feedback.flash = &clip(flash, "Flash", 0.7F);

  // One badge on the judged card's upper right corner, a tick or a cross: a wrong answer
  // right after a right one replaces the tick rather than lying beside it.
  platform::Object& badge = place(root, "Badge", kDeckPlace.x + 250.0F, kDeckPlace.y + 340.0F);
  feedback.badgeFace = &image(badge, "fx/tick", 190.0F, 190.0F);
  feedback.badge = &clip(badge, "BadgePop", 0.9F);

  // The point leaves the card and flies up to the score.
  platform::Label& point = label(root, "PointFly", kDeckPlace.x, kDeckPlace.y + 300.0F, "+1", 110.0F, kGold);
  narrow(point, 300.0F);
  feedback.pointFly = &clip(point.object(), "PointFly", 0.75F);

  // A shield spent: the shield leaves the score's display for the card, and the card is saved.
  platform::Object& spent = place(root, "SpentShield", 455.0F, 1060.0F);
  image(spent, "ui/shield", 120.0F, 120.0F);
  feedback.spentShield = &clip(spent, "ShieldSpent", 0.9F);
  platform::Object& saved = place(root, "Saved", kDeckPlace.x, kDeckPlace.y);
  image(saved, "ui/panel", 820.0F, 230.0F, {1.0F, 1.0F, 1.0F, 0.95F});
  narrow(label(saved, "Text", 0.0F, 25.0F, "Saved!", 96.0F, kGold), 760.0F);
  narrow(label(saved, "Detail", 0.0F, -60.0F, "A shield took the wrong answer", 40.0F), 760.0F);
  feedback.saved = &clip(saved, "Saved", 1.5F);

  // The new mode, over the top of the card.
  platform::Object& banner = place(root, "ModeBanner", 0.0F, kDeckPlace.y + 420.0F);
  image(banner, "ui/panel", 980.0F, 250.0F, {1.0F, 1.0F, 1.0F, 0.97F});
  feedback.bannerTitle = &label(banner, "Title", 0.0F, 30.0F, "", 84.0F, kGold);
  narrow(*feedback.bannerTitle, 920.0F);
  feedback.bannerDetail = &label(banner, "Detail", 0.0F, -65.0F, "", 44.0F);
  narrow(*feedback.bannerDetail, 920.0F);
  feedback.banner = &clip(banner, "Banner", 2.0F);
  return feedback;
}

}  // namespace scenes
