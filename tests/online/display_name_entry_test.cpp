// The loading scene's name entry: the rule counted in 16-bit text units, the characters
// checked before the length, each refusal with its own message and nothing raised on for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/event_broker.hpp"
#include "online/loading_screen_ui_handler.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using platform::LogLevel;

// Compared whole against the label, so the wording must match the handler's exactly. A dash gets
// this same text, though the text names only the underscore and the blank.
constexpr const char* kInvalid = "Username contains Invalid characters like '_' or empty space";
constexpr const char* kTooShort = "Username is invalid";

// Each outcome shows in a different place: Accepted raises UsernameOK, InvalidCharacters writes to
// the handler's error label, and TooShort raises NetProblemMessage and leaves the label empty.
enum class Outcome { Accepted, InvalidCharacters, TooShort };

struct NameCase {
  const char* name;
  const char* typed;
  Outcome outcome;
};

// Records what the two events deliver for as long as it lives. Declare it before the handler call
// under test, or the event is missed.
struct Heard {
  std::vector<std::string> names;
  std::vector<std::string> problems;
  void Name(const std::string& name) { names.push_back(name); }
  void Problem(const std::string& message) { problems.push_back(message); }
  Heard() {
    EventBroker::UsernameOK.Subscribe<&Heard::Name>(this);
    EventBroker::NetProblemMessage.Subscribe<&Heard::Problem>(this);
  }
  // The broker's events are static and outlive the test, so a subscription left behind would call
  // into a dead object.
  ~Heard() {
    EventBroker::UsernameOK.Unsubscribe<&Heard::Name>(this);
    EventBroker::NetProblemMessage.Unsubscribe<&Heard::Problem>(this);
  }
  // Subscriptions are tied to this object's address: a copy would receive no events, yet its
  // destructor would still unsubscribe.
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
};

class DisplayNameEntryTest : public scene_test::SceneTest, public ::testing::WithParamInterface<NameCase> {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    load(0, [this](engine::SceneBuilder& scene) {
      platform::Object& panel = scene.add_object("Panel");
      handler = &panel.add<LoadingScreenUIHandler>();
      handler->registerUsernameGoogle = &panel.add_child("Field").add<platform::TextInput>();
      handler->errorText = &panel.add_child("Error").add<platform::Label>();
    });
  }

  // Set while SetUp builds the scene; the fixture only borrows it and must not delete it.
  LoadingScreenUIHandler* handler = nullptr;
};

TEST_P(DisplayNameEntryTest, TheConfirmedNameIsHandedOnOrRefusedWithItsOwnMessage) {
  const NameCase& test = GetParam();
  Heard heard;
  handler->registerUsernameGoogle->set_text(test.typed);
  handler->IsUsernameValid();

  // Compares the whole record, so the button sound must play exactly once, for refused names too,
  // with no other line beside it.
  EXPECT_EQ(traffic.lines, std::vector<std::string>{"PlaySound button"});
  switch (test.outcome) {
    case Outcome::Accepted:
      EXPECT_EQ(heard.names, std::vector<std::string>{test.typed});
      EXPECT_TRUE(heard.problems.empty());
      EXPECT_EQ(handler->errorText->text, "");
      EXPECT_TRUE(logged(LogLevel::Info, std::string("new username recived in Ui Handler  ") + test.typed));
      break;
    case Outcome::InvalidCharacters:
      EXPECT_TRUE(heard.names.empty());
      EXPECT_TRUE(heard.problems.empty());
      EXPECT_EQ(handler->errorText->text, kInvalid);
      break;
    case Outcome::TooShort:
      EXPECT_TRUE(heard.names.empty());
      EXPECT_EQ(heard.problems, std::vector<std::string>{kTooShort});
      EXPECT_EQ(handler->errorText->text, "");
      break;
  }
}

// The cases sit on both sides of the four-unit minimum. "Ab_cd" has five units, so only its
// character can refuse it, while "A b" fails both rules and shows which is checked first. The
// emoji with a letter is five bytes but 2 + 1 = 3 units, hence too short.
INSTANTIATE_TEST_SUITE_P(
    Rules, DisplayNameEntryTest,
    ::testing::Values(NameCase{"FourCharacters", "Abcd", Outcome::Accepted},
                      NameCase{"ThreeCharacters", "Abc", Outcome::TooShort},
                      NameCase{"Empty", "", Outcome::TooShort},
                      NameCase{"Underscore", "Ab_cd", Outcome::InvalidCharacters},
                      NameCase{"Dash", "Ab-cd", Outcome::InvalidCharacters},
                      NameCase{"Blank", "Ab cd", Outcome::InvalidCharacters},
                      NameCase{"ShortWithBlank", "A b", Outcome::InvalidCharacters},
                      // Four letters of two bytes each: four units, not eight bytes.
                      NameCase{"FourAccentedLetters", "\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB", Outcome::Accepted},
                      NameCase{"ThreeAccentedLetters", "\xC3\xA9\xC3\xA8\xC3\xAA", Outcome::TooShort},
                      // Two characters outside the basic plane count two units each.
                      NameCase{"TwoEmoji", "\xF0\x9F\x83\x8F\xF0\x9F\x82\xA1", Outcome::Accepted},
                      NameCase{"OneEmojiAndALetter", "\xF0\x9F\x83\x8Fx", Outcome::TooShort}),
    scene_test::CaseName());

// A plain TEST_F may share the parameterized fixture as long as it never calls GetParam, which has
// no value here.
TEST_F(DisplayNameEntryTest, AnAcceptedNameClearsTheMessageOfAnEarlierTry) {
  Heard heard;
  handler->registerUsernameGoogle->set_text("Ab cd");
  handler->IsUsernameValid();
  // Must stop here on failure: with no message set first, the later check for an empty label would
  // prove nothing.
  ASSERT_EQ(handler->errorText->text, kInvalid);
  handler->registerUsernameGoogle->set_text("Abcde");
  handler->IsUsernameValid();
  EXPECT_EQ(handler->errorText->text, "");
  EXPECT_EQ(heard.names, std::vector<std::string>{"Abcde"});
}

}  // namespace
