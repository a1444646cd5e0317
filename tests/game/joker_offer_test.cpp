// The joker offer as the player meets it on the real game scene: the jokers dealt face down
// cannot be chosen, each says what it does once face up, the pressed one is told apart from the
// others to the end, the title leaves with the choice, and a celebration raised with the
// offer stands clear of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/widgets.hpp"
#include "scenes/layout.hpp"
#include "scenes/offer_stage.hpp"
#include "scenes/play_feedback.hpp"
#include "tests/game/game_fixture.hpp"

namespace game_test {
namespace {

// A box in the logical layout: an object's scene position and its RectArea.
struct Box {
  std::string name;
  float left = 0.0F, right = 0.0F, bottom = 0.0F, top = 0.0F;

  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
  }
  bool on_screen() const {
    return left >= -scenes::kScreenWidth / 2 && right <= scenes::kScreenWidth / 2 &&
           bottom >= -scenes::kScreenHeight / 2 && top <= scenes::kScreenHeight / 2;
  }
};

std::ostream& operator<<(std::ostream& os, const Box& box) {
  return os << box.name << " [" << box.left << ", " << box.right << "] x [" << box.bottom << ", " << box.top
            << "]";
}

Box BoxOf(const platform::Object& object) {
  const auto* rect = object.get<platform::RectArea>();
  const platform::Vec3 at = object.scene_position();
  const float w = rect != nullptr ? rect->width : 0.0F;
  const float h = rect != nullptr ? rect->height : 0.0F;
  return {object.name(), at.x - w / 2, at.x + w / 2, at.y - h / 2, at.y + h / 2};
}

const platform::Animator& AnimatorOf(const platform::Object* object) {
  static const platform::Animator none;
  const auto* animator = object != nullptr ? object->get<platform::Animator>() : nullptr;
  return animator != nullptr ? *animator : none;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A mode joker's line: the mode as the table's mode line names it, over the answers it lasts.
std::string ModeJokerLine(const std::string& key) { return scenes::ModeTitle(key) + "\n3 answers"; }
// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "+" + std::to_string(n).
std::string ShieldLine(int shields) {
  return std::string("+").append(std::to_string(shields)).append(shields == 1 ? " shield" : " shields");
}

class JokerOfferTest : public GameSceneTest {
 protected:
  // Plays the first four points and the fifth, which opens an offer.
  void reach_offer() {
    for (int point = 1; point <= 5; ++point) ASSERT_TRUE(answer(true).has("ScoreSet 1")) << "point " << point;
    ASSERT_NE(joker_panel(), nullptr);
  }

  std::string panel_state() const { return AnimatorOf(joker_panel()).state(); }
  platform::Object* title() const {
    const auto* stage = joker_panel() != nullptr ? joker_panel()->get<scenes::OfferStage>() : nullptr;
    return stage != nullptr ? stage->title : nullptr;
  }
  static const platform::Label* line_of(const Joker* joker) {
    const platform::Object* line = joker->object().child("Line");
    return line != nullptr ? line->get<platform::Label>() : nullptr;
  }
  static bool line_shown(const Joker* joker) {
    const platform::Object* line = joker->object().child("Line");
    return line != nullptr && line->active_in_hierarchy();
  }
};

// While the deal still turns them over the jokers take no press: nothing is chosen, no mode
// changes, no line is shown. Face up, every one can be pressed and a press chooses.
TEST_F(JokerOfferTest, FaceDownJokersCannotBeChosen) {
  start(21);
  reach_offer();
  const std::string mode_before = mode();
  // The jokers come on the table a third into the deal, still face down.
  ASSERT_TRUE(step_until([&] {
    const auto live = jokers();
    return live.size() == 3 && std::all_of(live.begin(), live.end(), [](Joker* joker) {
             return joker->object().active_in_hierarchy();
           });
  }));
  ASSERT_EQ(panel_state(), "DealJokers");

  const std::size_t mark = traffic.mark();
  int presses = 0;
  while (panel_state() == "DealJokers") {
    for (Joker* joker : jokers()) {
      EXPECT_FALSE(joker->button->press()) << joker->object().name() << " took a press face down";
      EXPECT_FALSE(line_shown(joker)) << joker->object().name();
      ++presses;
    }
    engine_->step(kFrame);
  }
  EXPECT_GT(presses, 3);
  const auto during_deal = traffic.since(mark);
  EXPECT_FALSE(Has(during_deal, "NotChosenJokersDie")) << ::testing::PrintToString(during_deal);
  EXPECT_FALSE(Has(during_deal, "PlaySound button"));
  EXPECT_FALSE(HasPrefix(during_deal, "ChangeGameMode "));
  EXPECT_EQ(mode(), mode_before);
  for (Joker* joker : jokers()) {
    EXPECT_FALSE(joker->choosen) << joker->object().name();
    EXPECT_FALSE(joker->animator->get_bool("Chosen")) << joker->object().name();
  }

  // Face up now: keys 1 to 3 name the jokers from left to right as they lie.
  std::vector<Joker*> in_order = jokers();
  std::sort(in_order.begin(), in_order.end(), [](const Joker* a, const Joker* b) {
    return a->object().scene_position().x < b->object().scene_position().x;
  });
  for (std::size_t i = 0; i < in_order.size(); ++i)
    EXPECT_EQ(in_order[i]->button->keys, std::vector<std::string>{std::to_string(i + 1)})
        << in_order[i]->object().name();
  // All three can be pressed, each with its line, and a press chooses.
  for (Joker* joker : jokers()) {
    EXPECT_TRUE(pressable(joker->object().name())) << joker->object().name();
    EXPECT_TRUE(line_shown(joker)) << joker->object().name();
  }
  const std::size_t pressed = traffic.mark();
  press(jokers().back()->object().name());
  EXPECT_TRUE(Has(traffic.since(pressed), "NotChosenJokersDie"));
}

struct PickCase {
  std::string name;
  bool mode_changer;
};

void PrintTo(const PickCase& param, std::ostream* os) { *os << param.name; }

class PickedJoker : public JokerOfferTest, public ::testing::WithParamInterface<PickCase> {};

// The pressed joker plays "Chosen", the others "NotChosen"; its line said what it then does,
// and it does it once. The title is gone from the press on, through the panel's end.
TEST_P(PickedJoker, IsToldApartAndDoesWhatItsLineSaid) {
  const PickCase& pick = GetParam();
  start(21);
  reach_offer();
  ASSERT_TRUE(wait_for_jokers());
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(title()->active_in_hierarchy());

  Joker* chosen = nullptr;
  for (Joker* joker : jokers()) {
    const platform::Label* line = line_of(joker);
    ASSERT_NE(line, nullptr) << joker->object().name();
    if (joker->jokerType->isModeChanger) {
      ASSERT_FALSE(scenes::ModeTitle(Lower(joker->mode)).empty()) << joker->mode;
      EXPECT_EQ(line->text, ModeJokerLine(Lower(joker->mode)));
    } else {
      const int shields = joker->jokerType->roleNumber;
      EXPECT_EQ(line->text, ShieldLine(shields));
    }
    if (chosen == nullptr && joker->jokerType->isModeChanger == pick.mode_changer) chosen = joker;
  }
  ASSERT_NE(chosen, nullptr);
  const std::string said = line_of(chosen)->text;
  std::vector<Joker*> others = jokers();
  others.erase(std::find(others.begin(), others.end(), chosen));

  const std::size_t mark = traffic.mark();
  press(chosen->object().name());
  EXPECT_FALSE(title()->active_in_hierarchy()) << "the title stays once a joker is chosen";

  // Each joker's animator as it stood when its state had run to its end.
  std::map<const Joker*, std::string> ended_in;
  bool title_seen_in_end = false;
  bool end_seen = false;
  for (int frame = 0; frame < 1200 && joker_panel() != nullptr; ++frame) {
    engine_->step(kFrame);
    if (joker_panel() == nullptr) break;
    if (panel_state() == "End") {
      end_seen = true;
      title_seen_in_end = title_seen_in_end || (title() != nullptr && title()->active_in_hierarchy());
    }
    for (Joker* joker : jokers()) {
      if (!ended_in.contains(joker) && joker->animator->state() != "Idle" && joker->animator->normalized_time() >= 1.0F)
        ended_in[joker] = joker->animator->state();
    }
  }
  EXPECT_EQ(joker_panel(), nullptr) << "the panel never went";
  EXPECT_TRUE(end_seen);
  EXPECT_FALSE(title_seen_in_end);
  EXPECT_EQ(ended_in[chosen], "Chosen");
  for (const Joker* other : others) EXPECT_EQ(ended_in[other], "NotChosen") << other->object().name();

  const auto after = traffic.since(mark);
  const auto count = [&](const std::string& prefix) {
    return std::count_if(after.begin(), after.end(), [&](const std::string& line) { return line.starts_with(prefix); });
  };
  if (pick.mode_changer) {
    EXPECT_EQ(count("ChangeGameMode "), 1) << ::testing::PrintToString(after);
    EXPECT_EQ(count("EnableButtons -1"), 1);
    EXPECT_EQ(said, ModeJokerLine(mode())) << "the line did not name the mode switched to";
  } else {
    EXPECT_FALSE(HasPrefix(after, "ChangeGameMode "));
    const int granted = score().jokerShield;
    EXPECT_EQ(count("EnableButtons " + std::to_string(granted)), 1) << ::testing::PrintToString(after);
    EXPECT_EQ(said, ShieldLine(granted));
  }
  EXPECT_TRUE(wait_for_answer_buttons());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PickedJoker,
                         ::testing::Values(PickCase{"Mode", true}, PickCase{"Shield", false}));

// A goal met on the fifth point: the celebration's caption stands in its band, clear of the
// offer's title, jokers, lines and captions, and all of them lie on the screen.
TEST_F(JokerOfferTest, CelebrationWithTheOfferCoversNoneOfIt) {
  start(21);
  score().topRankGloballyGoal = 5;
  reach_offer();
  ASSERT_NE(find("TextEffect"), nullptr);
  ASSERT_TRUE(step_until([&] { return panel_state() == "Waiting"; }, 120));
  const platform::Object* text = find("TextEffect");
  ASSERT_NE(text, nullptr) << "the celebration is gone before the jokers lie face up";

  std::vector<Box> offer{BoxOf(*title())};
  for (Joker* joker : jokers()) {
    offer.push_back(BoxOf(joker->object()));
    for (const char* part : {"Line", "Caption"}) {
      const platform::Object* object = joker->object().child(part);
      ASSERT_NE(object, nullptr);
      Box box = BoxOf(*object);
      box.name = joker->object().name() + "/" + part;
      EXPECT_TRUE(box.on_screen()) << box;
      EXPECT_NEAR((box.left + box.right) / 2, joker->object().scene_position().x, 0.5F) << box;
      offer.push_back(box);
    }
  }
  for (std::size_t i = 0; i < offer.size(); ++i) {
    for (std::size_t j = i + 1; j < offer.size(); ++j) {
      EXPECT_FALSE(offer[i].overlaps(offer[j])) << offer[i] << " and " << offer[j];
    }
  }
  for (const char* part : {"Big", "Small"}) {
    const platform::Object* object = text->child(part);
    ASSERT_NE(object, nullptr);
    const Box box = BoxOf(*object);
    EXPECT_TRUE(box.on_screen()) << box;
    for (const Box& other : offer) EXPECT_FALSE(box.overlaps(other)) << box << " and " << other;
  }
}

}  // namespace
}  // namespace game_test
