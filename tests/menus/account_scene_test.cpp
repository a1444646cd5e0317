// The account scene on the real engine in fixed frames: switching the forms, every message of
// the checks, what each accepted form raises (and that a refused one raises nothing), the
// display-name entry, the back key's quit confirmation, and the e-mail rule's table.
#include "scenes/account_scene.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "events/event_broker.hpp"
#include "menus/authentication_ui_handler.hpp"
#include "tests/cardtable/scene_fixture.hpp"

namespace {

using Lines = std::vector<std::string>;
namespace names = scenes::account_objects;

// These texts are compared whole, so changing one character of a message in the menus fails the
// tests that use it.
constexpr const char* kInvalidEmail = "Invalid Email format";
constexpr const char* kInvalidCharacters = "Username contains Invalid characters like '_' or empty space";
constexpr const char* kTooShort = "Username must be at least 4 letters";

// What the forms hand on.
struct Handed {
  // One list for all four events, so a test can compare their order as well as their content.
  Lines lines;
  void Login(const std::string& email, const std::string& password) {
    lines.push_back("login " + email + " " + password);
  }
  void Register(const std::string& email, const std::string& username, const std::string& password) {
    lines.push_back("register " + email + " " + username + " " + password);
  }
  void Google() { lines.push_back("outside sign-in"); }
  void Name(const std::string& name) { lines.push_back("name " + name); }
  // The broker is given this object's address, so the object has to stay where it is until the
  // destructor has run.
  Handed() {
    EventBroker::LoginDataSend.Subscribe<&Handed::Login>(this);
    EventBroker::RegisterDataSend.Subscribe<&Handed::Register>(this);
    EventBroker::SignInGoogle.Subscribe<&Handed::Google>(this);
    EventBroker::UsernameOK.Subscribe<&Handed::Name>(this);
  }
  // The broker is reached statically and outlives the fixture. A handler left behind would point
  // at a destroyed object when the next test raises an event.
  ~Handed() {
    EventBroker::LoginDataSend.Unsubscribe<&Handed::Login>(this);
    EventBroker::RegisterDataSend.Unsubscribe<&Handed::Register>(this);
    EventBroker::SignInGoogle.Unsubscribe<&Handed::Google>(this);
    EventBroker::UsernameOK.Unsubscribe<&Handed::Name>(this);
  }
  // A copy would not be subscribed itself, yet its destructor would still try to unsubscribe.
  // Deleting the copy operations also rules out moves.
  Handed(const Handed&) = delete;
  Handed& operator=(const Handed&) = delete;
};

// Tests write into the fields with type(), act through press(), and then read the two possible
// outcomes: the message in error() and the events recorded in handed().
class AccountSceneTest : public scene_test::SceneTest {
 protected:
  // The recorder is in place before the scene loads, so an event raised while loading would show
  // up too. One frame then runs before a test touches the controls.
  void SetUp() override {
    SceneTest::SetUp();
    handed_.emplace();
    load(scenes::kAccountScene, scenes::build_account_scene);
    frames(1);
  }
  // The recorder leaves the broker before the base class takes down what it set up, the reverse of
  // the order in SetUp.
  void TearDown() override {
    handed_.reset();
    SceneTest::TearDown();
  }

  // Returns null for an unknown name. shown() and press() allow for that, while type(), error()
  // and forms() use the result directly and need a name that exists.
  platform::Object* find(std::string_view name) const { return engine->objects().find(name); }
  bool shown(std::string_view name) const {
    const platform::Object* object = find(name);
    // Asks about the whole chain of parents, so a control inside a hidden panel counts as not
    // shown.
    return object != nullptr && object->active_in_hierarchy();
  }
  void type(std::string_view field, const std::string& text) {
    find(field)->get<platform::TextInput>()->set_text(text);
  }
  // A hidden control fails the test instead of being pressed behind the player's back. ASSERT_TRUE
  // leaves only this helper, so the calling test carries on after the failure.
  void press(std::string_view name) {
    ASSERT_TRUE(shown(name)) << name << " is not shown";
    ASSERT_TRUE(find(name)->get<platform::Button>()->press()) << name;
  }
  // The login form, the registration form and the name entry write to this one label, so it holds
  // the latest message of any of them.
  std::string error() const { return find(names::kErrorText)->get<platform::Label>()->text; }
  AuthenticationUIHandler& forms() const { return *find(names::kForms)->get<AuthenticationUIHandler>(); }

  // Optional, so that SetUp and TearDown decide when the subscriptions begin and end, not the
  // fixture's constructor and destructor.
  std::optional<Handed> handed_;
  const Lines& handed() const { return handed_->lines; }
};

TEST_F(AccountSceneTest, TheSceneOpensOnTheLoginFormWithTheMenuMusicAndSwitchesForms) {
  EXPECT_EQ(traffic.lines.front(), "PlaySound main");
  EXPECT_TRUE(shown(names::kLoginPanel));
  EXPECT_FALSE(shown(names::kRegisterPanel));
  press(names::kToRegister);
  EXPECT_FALSE(shown(names::kLoginPanel));
  EXPECT_TRUE(shown(names::kRegisterPanel));
  press(names::kToLogin);
  EXPECT_TRUE(shown(names::kLoginPanel));
  EXPECT_FALSE(shown(names::kRegisterPanel));
  // The whole list is compared: one click for each of the two switches, and the music is not
  // started again.
  EXPECT_EQ(traffic.lines, (Lines{"PlaySound main", "PlaySound button", "PlaySound button"}));
  // The password fields show dots.
  EXPECT_TRUE(find(names::kLoginPassword)->get<platform::TextInput>()->password);
  EXPECT_TRUE(find(names::kRegisterPassword)->get<platform::TextInput>()->password);
}

TEST_F(AccountSceneTest, ALoginNeedsAnAddressAndSixCharactersOfPassword) {
  type(names::kLoginEmail, "ann@example.com");
  // Five characters, one short of the limit. The address is already good, so only the password can
  // stop this login.
  type(names::kLoginPassword, "12345");
  press(names::kLoginButton);
  EXPECT_EQ(handed(), Lines{});
  EXPECT_EQ(error(), "") << "a short password gives no message";
  type(names::kLoginPassword, "123456");
  press(names::kLoginButton);
  EXPECT_EQ(handed(), Lines{"login ann@example.com 123456"});
  EXPECT_FALSE(engine->log().contains(platform::LogLevel::Info, "123456")) << "no line carries a password";

  // The password field still holds the accepted "123456", so the refusal can only come from the
  // address.
  type(names::kLoginEmail, "ann@example.");
  press(names::kLoginButton);
  EXPECT_EQ(error(), kInvalidEmail);
  EXPECT_EQ(handed().size(), 1U);
}

TEST_F(AccountSceneTest, ARegistrationChecksTheAddressFirstThenTheName) {
  press(names::kToRegister);
  // All the fields start out poor and are mended one at a time, so each message shows which check
  // comes next.
  type(names::kRegisterEmail, "not an address");
  type(names::kRegisterUsername, "a b");
  type(names::kRegisterPassword, "x");
  press(names::kRegisterButton);
  EXPECT_EQ(error(), kInvalidEmail) << "the name is not checked after a bad address";

  type(names::kRegisterEmail, "ann@example.com");
  press(names::kRegisterButton);
  // "a b" breaks two rules, having a blank and only three characters. This message shows that the
  // characters are checked before the length.
  EXPECT_EQ(error(), kInvalidCharacters);
  type(names::kRegisterUsername, "Ann");
  press(names::kRegisterButton);
  EXPECT_EQ(error(), kTooShort);
  EXPECT_EQ(handed(), Lines{});

  type(names::kRegisterUsername, "Anne");
  press(names::kRegisterButton);
  EXPECT_EQ(handed(), Lines{"register ann@example.com Anne x"}) << "the password is not checked here";
}

TEST_F(AccountSceneTest, TheOutsideSignInAndItsNameEntryHandOn) {
  press(names::kOutsideSignIn);
  EXPECT_EQ(handed(), Lines{"outside sign-in"});
  // Four characters long, so the length is fine and the underscore alone causes the refusal.
  type(names::kOutsideName, "An_n");
  press(names::kOutsideNameConfirm);
  EXPECT_EQ(error(), kInvalidCharacters);
  type(names::kOutsideName, "Ann");
  press(names::kOutsideNameConfirm);
  EXPECT_EQ(error(), kTooShort);
  type(names::kOutsideName, "Anne");
  press(names::kOutsideNameConfirm);
  EXPECT_EQ(handed(), (Lines{"outside sign-in", "name Anne"}));
  EXPECT_TRUE(engine->log().contains(platform::LogLevel::Info, "new username recived in Ui Handler  Anne"));
}

TEST_F(AccountSceneTest, TheBackKeyShowsTheQuitConfirmationWhichStayCloses) {
  type(names::kLoginEmail, "half typed");
  // The key is held for a single frame and released, so the three frames below run without it and
  // show that the panel does not depend on the key being down.
  engine->input().set_back_key(true);
  frames(1);
  engine->input().set_back_key(false);
  EXPECT_TRUE(shown(names::kQuitPanel));
  frames(3);
  EXPECT_TRUE(shown(names::kQuitPanel)) << "nothing but a control hides it";
  press(names::kStayButton);
  EXPECT_FALSE(shown(names::kQuitPanel));
  EXPECT_FALSE(engine->device().quit_requested());

  // Opens the confirmation a second time, which also shows that closing it with the stay button
  // does not use it up.
  engine->input().set_back_key(true);
  frames(1);
  press(names::kQuitButton);
  EXPECT_TRUE(engine->device().quit_requested());
}

struct EmailCase {
  const char* name;
  const char* text;
  bool valid;
  // Matters for refused texts only. Rows with a valid address keep it false, because acceptance
  // writes no message.
  bool message;  // whether a refusal says "Invalid Email format"
};

class EmailRule : public AccountSceneTest, public ::testing::WithParamInterface<EmailCase> {};

TEST_P(EmailRule, AnswersAndSaysWhy) {
  const EmailCase& test = GetParam();
  // A known text in the label tells "left alone" from "cleared": a silent answer must leave
  // "before" standing.
  find(names::kErrorText)->get<platform::Label>()->text = "before";
  EXPECT_EQ(forms().IsValidEmail(test.text), test.valid) << test.text;
  EXPECT_EQ(error(), test.message ? kInvalidEmail : "before") << test.text;
}

// GoogleTest finds this by argument lookup and prints the row's name in place of the raw bytes of
// the struct.
void PrintTo(const EmailCase& test, std::ostream* out) { *out << test.name; }

INSTANTIATE_TEST_SUITE_P(
    Table, EmailRule,
    ::testing::Values(EmailCase{"Plain", "ann@example.com", true, false},
                      EmailCase{"BlanksAround", "  ann@example.com \t", true, false},
                      EmailCase{"SubDomains", "ann.marie@mail.example.co.uk", true, false},
                      EmailCase{"QuotedLocalPart", "\"ann marie\"@example.com", true, false},
                      EmailCase{"DomainLiteral", "ann@[192.168.0.1]", true, false},
                      EmailCase{"TrailingDot", "ann@example.com.", false, true},
                      EmailCase{"TrailingDotBeforeBlanks", "ann@example.com.  ", false, true},
                      EmailCase{"NoAddressAtAll", "hello there", false, true},
                      EmailCase{"Empty", "", false, true},
                      EmailCase{"NoLocalPart", "@example.com", false, true},
                      EmailCase{"NoDomain", "ann@", false, true},
                      EmailCase{"TwoAts", "ann@b@example.com", false, true},
                      EmailCase{"DoubledDot", "ann..marie@example.com", false, true},
                      EmailCase{"LeadingDot", ".ann@example.com", false, true},
                      EmailCase{"OutsideTheGrammar", "ann,marie@example.com", false, true},
                      // Parsed, but the address is not what was typed: refused without a word.
                      EmailCase{"DisplayNameAndAngleBrackets", "Ann <ann@example.com>", false, false},
                      EmailCase{"AngleBracketsAlone", "<ann@example.com>", false, false},
                      EmailCase{"Comment", "ann@example.com (home)", false, false}),
    scene_test::CaseName());

TEST_F(AccountSceneTest, AVeryLongTextIsRefusedAtOnce) {
  // In the address grammar a parenthesis opens a comment and comments nest. A parser that called
  // itself for each of these 200000 levels could run out of stack.
  const std::string nested(200000, '(');
  EXPECT_FALSE(forms().IsValidEmail(nested + "ann@example.com"));
  // One long run of letters and one of dots, a shape on which a backtracking match could take very
  // long.
  const std::string dots = std::string(100000, 'a') + "@" + std::string(100000, '.');
  EXPECT_FALSE(forms().IsValidEmail(dots));
  EXPECT_EQ(error(), kInvalidEmail);
}

}  // namespace
