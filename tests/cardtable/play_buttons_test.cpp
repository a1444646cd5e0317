// The answer buttons on the real engine: what each press sends, which set is shown after a mode
// change, and the held-back flag that keeps a card from showing the buttons during an offer.
#include "cardtable/play_buttons.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;
using Lines = std::vector<std::string>;

// Each test must call start() first, since `buttons` stays null until the scene's build callback
// has run.
class PlayButtonsTest : public scene_test::SceneTest {
 protected:
  void start() {
    load([this](engine::SceneBuilder& scene) {
      buttons = &scene_test::AddAnswerButtons(scene.add_object("Buttons"));
    });
  }
  // Names come back in the order AddAnswerButtons created the children, so an expected list must
  // follow that order too, with a question before its two buttons.
  Lines shown() const { return scene_test::ShownButtons(buttons->object()); }
  // False means either that no child has this name or that the button refused the press. A
  // question such as clubsQ must not be passed, because it is built without a Button.
  bool press(const std::string& name) {
    platform::Object* object = buttons->object().child(name);
    return object != nullptr && object->get<platform::Button>()->press();
  }

  // Belongs to the engine's scene, so it is good only until TearDown resets the engine.
  PlayButtons* buttons = nullptr;
};

struct PressCase {
  // Becomes the test's name suffix through CaseName, so it must be unique and hold only characters
  // GoogleTest accepts in a name.
  const char* name;
  const char* mode;    // the key that shows the button's set
  const char* button;  // the object pressed
  const char* answer;
};

class PressTest : public PlayButtonsTest, public ::testing::WithParamInterface<PressCase> {};

// The mark is taken after the mode change because the recorder also logs ChangeGameMode. Comparing
// the whole list fixes order and count: notClubs must give the sound, then "PlayerMadeChoice no",
// and nothing more.
TEST_P(PressTest, PressSoundsThenSendsTheAnswer) {
  const PressCase& c = GetParam();
  start();
  EventBroker::CallChangeGameMode(c.mode);
  const auto mark = traffic.mark();
  ASSERT_TRUE(press(c.button));
  EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button", std::string("PlayerMadeChoice ") + c.answer}));
}

// Every set sends the two answers its judge takes; prime shares "yes" and "no" with the suits.
INSTANTIATE_TEST_SUITE_P(
    EveryButton, PressTest,
    ::testing::Values(
        PressCase{"higher", "higherlower", "higher", "higher"},
        PressCase{"lower", "higherlower", "lower", "lower"}, PressCase{"red", "redblack", "red", "red"},
        PressCase{"black", "redblack", "black", "black"}, PressCase{"prime", "prime", "prime", "yes"},
        PressCase{"notPrime", "prime", "notPrime", "no"}, PressCase{"even", "evenodd", "even", "even"},
        PressCase{"odd", "evenodd", "odd", "odd"}, PressCase{"clubs", "clubs", "clubs", "yes"},
        PressCase{"notClubs", "clubs", "notClubs", "no"}, PressCase{"spades", "spades", "spades", "yes"},
        PressCase{"notSpades", "spades", "notSpades", "no"}, PressCase{"hearts", "hearts", "hearts", "yes"},
        PressCase{"notHearts", "hearts", "notHearts", "no"},
        PressCase{"diamonds", "diamonds", "diamonds", "yes"},
        PressCase{"notDiamonds", "diamonds", "notDiamonds", "no"}),
    scene_test::CaseName());

// Calls the methods directly instead of through a Button, so it works while the prime and suit
// objects are hidden.
TEST_F(PlayButtonsTest, PrimeAndYesSendTheSameAnswer) {
  start();
  struct Case {
    void (PlayButtons::*operation)();
    const char* answer;
  };
  const Case cases[] = {{&PlayButtons::Prime, "yes"},
                        {&PlayButtons::Yes, "yes"},
                        {&PlayButtons::NotPrime, "no"},
                        {&PlayButtons::No, "no"}};
  PlayButtons& component = *buttons;
  for (const Case& c : cases) {
    // A fresh mark on each pass keeps the lines of earlier operations out of the comparison.
    const auto mark = traffic.mark();
    (component.*c.operation)();
    EXPECT_EQ(traffic.since(mark), (Lines{"PlaySound button", std::string("PlayerMadeChoice ") + c.answer}));
  }
}

// The keys run one after another in one scene, so each step also proves that the previous set was
// hidden. The pair shown at the start comes last, which gives the first key something to hide.
TEST_F(PlayButtonsTest, EachModeKeyShowsExactlyItsSet) {
  start();
  const std::pair<const char*, Lines> table[] = {
      {"redblack", {"red", "black"}},
      {"prime", {"prime", "notPrime"}},
      {"evenodd", {"even", "odd"}},
      {"clubs", {"clubsQ", "clubs", "notClubs"}},
      {"spades", {"spadesQ", "spades", "notSpades"}},
      {"hearts", {"heartsQ", "hearts", "notHearts"}},
      {"diamonds", {"diamondsQ", "diamonds", "notDiamonds"}},
      {"higherlower", {"higher", "lower"}},
  };
  for (const auto& [key, objects] : table) {
    EventBroker::CallChangeGameMode(key);
    EXPECT_EQ(shown(), objects) << key;
    // Checks the stored set apart from the visible objects, by turning the enum value back into
    // its key.
    EXPECT_EQ(KeyOfMode(buttons->currentButtons), key);
  }
}

// A suit set has three objects and this one has two, so hiding has to cover the old set's full
// length; otherwise clubsQ would stay on screen.
TEST_F(PlayButtonsTest, ClubsToHigherLowerHidesTheQuestionToo) {
  start();
  EventBroker::CallChangeGameMode("clubs");
  ASSERT_EQ(shown(), (Lines{"clubsQ", "clubs", "notClubs"}));
  EventBroker::CallChangeGameMode("higherlower");
  EXPECT_EQ(shown(), (Lines{"higher", "lower"}));
  EXPECT_FALSE(buttons->clubsQ->active_self());
}

TEST_F(PlayButtonsTest, HeldBackUntilEnableButtonsWhateverHidesInBetween) {
  start();
  // One true reason is enough to raise the flag that TellMeButtonDisable reports.
  EventBroker::CallDisableButtons(true, false);
  EXPECT_TRUE(EventBroker::CallTellMeButtonDisable());
  EXPECT_EQ(shown(), Lines{});
  // A card on its way hides again; that does not release the hold.
  EventBroker::CallDisableButtons(false, false);
  EXPECT_TRUE(EventBroker::CallTellMeButtonDisable());
  // A hide with both reasons false leaves the reasons of the earlier hold in place as well as the
  // flag.
  EXPECT_TRUE(buttons->jokerEnabled);
  EXPECT_FALSE(buttons->effectEnabled);

  // The number makes no difference to the buttons here: -1 shows the set and clears the flag just
  // as 0 does in the other tests.
  EventBroker::CallEnableButtons(-1);
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
  EXPECT_EQ(shown(), (Lines{"higher", "lower"}));
}

// A second hold overwrites both fields instead of adding to them: (true, false) followed by
// (false, true) leaves only the effect reason set.
TEST_F(PlayButtonsTest, ReasonFieldsFollowTheLastHold) {
  start();
  EventBroker::CallDisableButtons(true, false);
  EventBroker::CallDisableButtons(false, true);
  EXPECT_FALSE(buttons->jokerEnabled);
  EXPECT_TRUE(buttons->effectEnabled);
  EventBroker::CallEnableButtons(0);
  // Showing clears only the flag; the reasons stay as they were.
  EXPECT_FALSE(buttons->disabled);
  EXPECT_TRUE(buttons->effectEnabled);
}

// With both reasons false and no earlier hold, the set is hidden but the flag stays down.
TEST_F(PlayButtonsTest, CardHideAloneNeverHoldsBack) {
  start();
  EventBroker::CallDisableButtons(false, false);
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
  EXPECT_EQ(shown(), Lines{});
}

// The current set is already higherlower, so this guards against skipping a mode change that names
// the same set.
TEST_F(PlayButtonsTest, ModeChangeToTheSameSetShowsItAndReleasesTheHold) {
  start();
  EventBroker::CallDisableButtons(false, true);
  ASSERT_EQ(shown(), Lines{});
  EventBroker::CallChangeGameMode("higherlower");
  EXPECT_EQ(shown(), (Lines{"higher", "lower"}));
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
}

TEST_F(PlayButtonsTest, UnknownModeKeyChangesNothing) {
  start();
  // Starting from a hidden, held set makes a wrongly accepted key visible: it would show buttons,
  // change the set or release the hold.
  EventBroker::CallDisableButtons(true, false);
  for (const char* key : {"RedBlack", "HigherLower", "Higher OR Lower", ""}) {
    EventBroker::CallChangeGameMode(key);
    EXPECT_EQ(shown(), Lines{}) << key;
    EXPECT_EQ(buttons->currentButtons, PlayButtons::Buttons::HigherLower) << key;
    EXPECT_TRUE(EventBroker::CallTellMeButtonDisable()) << key;
  }
}

TEST_F(PlayButtonsTest, NoneSetShowsAndHidesNothingButKeepsTheFlagRules) {
  start();
  // Written straight to the field, without a mode change, so the starting pair is still on screen.
  buttons->currentButtons = PlayButtons::Buttons::NONE;
  EventBroker::CallDisableButtons(true, false);
  EXPECT_EQ(shown(), (Lines{"higher", "lower"}));
  EXPECT_TRUE(EventBroker::CallTellMeButtonDisable());
  // Hidden by hand so that enabling has something it could wrongly bring back; only lower may
  // remain.
  buttons->higher->set_active(false);
  EventBroker::CallEnableButtons(0);
  EXPECT_EQ(shown(), (Lines{"lower"}));
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
}

TEST_F(PlayButtonsTest, HiddenButtonTakesNoPress) {
  start();
  // Hides without a hold, so the refused press comes from the hidden object and not from the flag.
  EventBroker::CallDisableButtons(false, false);
  const auto mark = traffic.mark();
  EXPECT_FALSE(press("higher"));
  EXPECT_EQ(traffic.since(mark), Lines{});
}

TEST_F(PlayButtonsTest, MissingObjectIsLoggedAndTheRestOfTheSetFollows) {
  start();
  buttons->lower = nullptr;
  EventBroker::CallDisableButtons(false, false);
  // Objects are counted from 0 within the set, so lower, the second of the pair, is object 1.
  EXPECT_TRUE(logged(LogLevel::Error, "answer buttons: set higherlower is missing object 1"));
  EXPECT_FALSE(buttons->higher->active_self());
}

TEST_F(PlayButtonsTest, DisabledComponentLeavesTheBroker) {
  start();
  // Switching the component off takes its handlers from the broker, so neither event below reaches
  // it and the starting pair stays shown.
  buttons->set_enabled(false);
  EventBroker::CallDisableButtons(true, false);
  EventBroker::CallChangeGameMode("redblack");
  EXPECT_EQ(shown(), (Lines{"higher", "lower"}));
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
}

}  // namespace
