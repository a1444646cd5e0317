/*
 * Checks the event lists of EventBroker and the Call operations that raise them. A table with one
 * row per event attaches a recording probe to each list in turn and raises every event, which
 * shows that each Call reaches its own list with its own arguments. The remaining tests hang
 * Listener objects on a few lists and read the order of calls from a journal they share, covering
 * changes, nested raises and exceptions during a raise. The lists outlive a test, so each test
 * unsubscribes what it subscribed, and the fixture compares handler counts before and after.
 */
#include "events/event_broker.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/log.hpp"
#include "platform/services.hpp"

namespace {

class CapturingLog final : public platform::Log {
 public:
  // Builds a string from the view, so a recorded line stays valid after the caller's buffer is
  // gone.
  void write(platform::LogLevel level, std::string_view text) override { lines.emplace_back(level, text); }

  std::vector<std::pair<platform::LogLevel, std::string>> lines;
};

// The describe overloads turn arguments into the text that the table and the journals compare.
std::string describe(int value) { return std::to_string(value); }
// A bare string literal would pick this overload, since pointer to bool is a standard conversion
// and beats the one to std::string; pass a std::string to get the quoted form.
std::string describe(bool value) { return value ? "true" : "false"; }
// The quotes keep the text "1" apart from the number 1 and make an empty string visible.
std::string describe(const std::string& value) { return '"' + value + '"'; }
std::string describe(const platform::Sprite& value) { return "sprite " + value.name; }
// A card is described by its address, so equal texts mean the very same object, and a copy with
// equal fields would not match.
std::string describe(const CardType& value) {
  char text[32];
  std::snprintf(text, sizeof text, "card %p", static_cast<const void*>(&value));
  return text;
}

// Describes the arguments from left to right with one space between them: (false, true) gives
// "false true", and no arguments give an empty string.
template <class... Args>
std::string describe_all(const Args&... args) {
  std::string text;
  ((text.append(text.empty() ? "" : " ").append(describe(args))), ...);
  return text;
}

// Subscribes itself to one event for its lifetime and writes down every call's arguments.
class Probe {
 public:
  // Probes are owned through pointers to this base, so the destructor must be virtual for the
  // derived one to run and unsubscribe.
  virtual ~Probe() = default;
  std::vector<std::string> seen;
};

// Answer is what a query's handler returns. An event returning void gets std::monostate instead,
// so the constructor and the member can be written once for both kinds.
template <class R, class... Args>
class RecordingProbe final : public Probe {
 public:
  using Answer = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

  // The handler is bound to this object's address, so a probe has to stay where it is until its
  // destructor unsubscribes it; the table creates probes on the heap for that.
  RecordingProbe(Event<R(Args...)>& event, Answer answer) : event_(event), answer_(std::move(answer)) {
    event_.template Subscribe<&RecordingProbe::Handle>(this);
  }
  ~RecordingProbe() override { event_.template Unsubscribe<&RecordingProbe::Handle>(this); }

  // Arguments are turned into text at once, because a reference among them may be valid only
  // during the raise. For void events the return is discarded at compile time, as returning a
  // monostate from a void function would not compile.
  R Handle(Args... args) {
    seen.push_back(describe_all(args...));
    if constexpr (!std::is_void_v<R>) return answer_;
  }

 private:
  Event<R(Args...)>& event_;
  Answer answer_;
};

// One row per event: how to hang a probe on its list and how to raise it through its Call.
struct EventCase {
  std::string name;
  // Reads the size of the live list at each call, so the fixture can compare it before and after a
  // test.
  std::function<std::size_t()> handler_count;
  std::function<std::unique_ptr<Probe>()> attach;
  // Raises through the Call operation; a query's result is described, a notification gives "".
  std::function<std::string()> raise;
  // Both expectations are in the form describe gives; an event without arguments expects an empty
  // string here, and a notification expects an empty result.
  std::string expected_arguments;
  std::string expected_result;
};

// R and Args are deduced from the event alone; the nested Answer type takes no part in deduction,
// so rows for notifications can leave it out. For a query the expected result is derived from the
// same answer the probe will return, so a row states it only once.
template <class R, class... Args>
EventCase event_case(std::string name, Event<R(Args...)>& event, std::function<std::string()> raise,
                     std::string expected_arguments,
                     typename RecordingProbe<R, Args...>::Answer answer = {}) {
  std::string expected_result;
  if constexpr (!std::is_void_v<R>) expected_result = describe(answer);
  return EventCase{
      std::move(name),
      [&event] { return event.Handlers().size(); },
      [&event, answer] {
        // Every call makes a fresh probe with its own copy of the answer, on the event held by
        // reference.
        return std::unique_ptr<Probe>(std::make_unique<RecordingProbe<R, Args...>>(event, answer));
      },
      std::move(raise),
      std::move(expected_arguments),
      std::move(expected_result),
  };
}

// One card for the whole process: the SetupCard row describes its address when the table is built,
// and the later raise must pass that same object.
CardType& table_card() {
  static CardType card;
  return card;
}

// Gives a void call an empty string as its result, so notifications and queries can be raised and
// compared through one signature.
template <class F>
std::function<std::string()> notify(F call) {
  return [call] {
    call();
    return std::string();
  };
}

const std::vector<EventCase>& all_events() {
  using B = EventBroker;
  // Built on first use and then kept, so the index and the address of a row stay valid for the
  // fixture and the tests. The answers given to the three query rows differ from what those
  // queries return without a handler (" ", false and false), so a matching result must have come
  // from the probe.
  static const std::vector<EventCase> cases = {
      event_case("SetupCard", B::SetupCard, notify([] { B::CallSetupCard(table_card(), 7); }),
                 describe(table_card()) + " 7"),
      event_case("ChangeGameMode", B::ChangeGameMode, notify([] { B::CallChangeGameMode("prime"); }),
                 "\"prime\""),
      event_case("DeActivateCard", B::DeActivateCard, notify([] { B::CallDeActivateCard(); }), ""),
      event_case("ScoreSet", B::ScoreSet, notify([] { B::CallScoreSet(1); }), "1"),
      event_case("PlayerMadeChoice", B::PlayerMadeChoice, notify([] { B::CallPlayerMadeChoice("odd"); }),
                 "\"odd\""),
      event_case("PlayerWasWrong", B::PlayerWasWrong, notify([] { B::CallPlayerWasWrong(); }), ""),
      event_case("CheckResult", B::CheckResult, notify([] { B::CallCheckResult(); }), ""),
      event_case("DestroyCard", B::DestroyCard, notify([] { B::CallDestroyCard(-3); }), "-3"),
      event_case("DisableButtons", B::DisableButtons, notify([] { B::CallDisableButtons(false, true); }),
                 "false true"),
      event_case("EnableButtons", B::EnableButtons, notify([] { B::CallEnableButtons(-1); }), "-1"),
      event_case("NotChosenJokersDie", B::NotChosenJokersDie, notify([] { B::CallNotChosenJokersDie(); }),
                 ""),
      event_case("EnterCardToArchive", B::EnterCardToArchive,
                 notify([] { B::CallEnterCardToArchive(platform::Sprite{"hearts_7"}); }), "sprite hearts_7"),
      event_case("GetLostItems", B::GetLostItems, notify([] { B::CallGetLostItems(); }), ""),
      event_case("AllEffectsGetDestroyed", B::AllEffectsGetDestroyed,
                 notify([] { B::CallAllEffectsGetDestroyed(); }), ""),
      event_case("NetProblemMessage", B::NetProblemMessage,
                 notify([] { B::CallNetProblemMessage("offline"); }), "\"offline\""),
      event_case("SignInGoogle", B::SignInGoogle, notify([] { B::CallSignInGoogle(); }), ""),
      event_case("IssueLeaderboardCommand", B::IssueLeaderboardCommand,
                 notify([] { B::CallIssueLeaderboardCommand("Chile"); }), "\"Chile\""),
      event_case("UsernameOK", B::UsernameOK, notify([] { B::CallUsernameOK("ana"); }), "\"ana\""),
      event_case("MusicOff", B::MusicOff, notify([] { B::CallMusicOff(2); }), "2"),
      event_case("SfxOff", B::SfxOff, notify([] { B::CallSfxOff(); }), ""),
      event_case(
          "TellMeTheMode", B::TellMeTheMode, [] { return describe(B::CallTellMeTheMode()); }, "",
          std::string("probe mode")),
      event_case(
          "TellMeButtonDisable", B::TellMeButtonDisable,
          [] { return describe(B::CallTellMeButtonDisable()); }, "", true),
      event_case(
          "IssueNetCheck", B::IssueNetCheck, [] { return describe(B::CallIssueNetCheck(404)); }, "404", true),
      event_case("PlaySound", B::PlaySound, notify([] { B::CallPlaySound("click"); }), "\"click\""),
      event_case("LoginDataSend", B::LoginDataSend, notify([] { B::CallLoginDataSend("a@b.c", "pw1"); }),
                 "\"a@b.c\" \"pw1\""),
      event_case("RegisterDataSend", B::RegisterDataSend,
                 notify([] { B::CallRegisterDataSend("a@b.c", "ana", "pw2"); }), "\"a@b.c\" \"ana\" \"pw2\""),
      event_case("RollOutLogin", B::RollOutLogin, notify([] { B::CallRollOutLogin(); }), ""),
      event_case("RegisterNotifictions", B::RegisterNotifictions,
                 notify([] { B::CallRegisterNotifictions(); }), ""),
      event_case("CheckScore", B::CheckScore, notify([] { B::CallCheckScore(); }), ""),
  };
  return cases;
}

// A component stand-in: each handler writes "<name>:<arguments>" to a journal shared by the
// test, then runs `during_call` (to change lists, raise or throw from inside a raise).
struct Listener {
  // Keeps a pointer to the journal, which must outlive the listener; several listeners writing to
  // one journal is what makes the order between them visible.
  Listener(std::string listener_name, std::vector<std::string>& shared_journal)
      : name(std::move(listener_name)), journal(&shared_journal) {}

  std::string name;
  std::vector<std::string>* journal;
  std::function<void()> during_call;
  std::string mode;
  bool answer = false;

  // The entry is written before the hook runs, so it is there even when the hook throws, and
  // entries from a nested raise come after it. With text "1" listener a writes "a:1"; with no text
  // it writes just "a".
  void note(const std::string& text) {
    journal->push_back(text.empty() ? name : name + ":" + text);
    if (during_call) during_call();
  }

  void OnScoreSet(int number) { note(describe(number)); }
  void OnPlaySound(const std::string& soundName) { note(soundName); }
  // Writes through the reference before noting the card, so a test can check both that the
  // caller's record changed and that its address arrived.
  void OnSetupCard(CardType& cardData, int id) {
    cardData.id = id;
    note(describe(cardData));
  }
  // The answer is read after the hook has run, so a hook that throws means no answer is given.
  std::string OnTellMeTheMode() {
    note("");
    return mode;
  }
  bool OnTellMeButtonDisable() {
    note("");
    return answer;
  }
  bool OnIssueNetCheck(int http) {
    note(describe(http));
    return answer;
  }
};

class EventBrokerTest : public ::testing::Test {
 protected:
  // The installed services are saved before they are replaced. The new set names only the log,
  // leaving the other members at their defaults, and the handler counts are taken last as the
  // baseline for TearDown.
  void SetUp() override {
    saved_services_ = platform::services();
    platform::install(platform::Services{.log = &log_});
    for (const EventCase& c : all_events()) counts_before_.push_back(c.handler_count());
  }

  void TearDown() override {
    // Lists are process-wide: every test must leave them as it found them.
    for (std::size_t i = 0; i < all_events().size(); ++i) {
      // Compared before the purge below, which would otherwise remove a forgotten handler before
      // it could be reported.
      EXPECT_EQ(all_events()[i].handler_count(), counts_before_[i])
          << all_events()[i].name << " was left changed";
    }
    for (Listener* listener : {&a_, &b_, &c_}) purge(*listener);
    // log_ dies with the fixture, so the earlier services have to be put back while it still
    // exists.
    platform::install(saved_services_);
  }

  // So that a failed test cannot leave handlers of destroyed listeners behind.
  static void purge(Listener& listener) {
    // Unsubscribe takes out one entry at a time, so repeating it clears up to four copies of a
    // handler. Removing one that is not there changes nothing. A test that subscribes a Listener
    // method not listed here must add it.
    for (int i = 0; i < 4; ++i) {
      EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&listener);
      EventBroker::PlaySound.Unsubscribe<&Listener::OnPlaySound>(&listener);
      EventBroker::SetupCard.Unsubscribe<&Listener::OnSetupCard>(&listener);
      EventBroker::TellMeTheMode.Unsubscribe<&Listener::OnTellMeTheMode>(&listener);
      EventBroker::TellMeButtonDisable.Unsubscribe<&Listener::OnTellMeButtonDisable>(&listener);
      EventBroker::IssueNetCheck.Unsubscribe<&Listener::OnIssueNetCheck>(&listener);
    }
  }

  // Declared before the listeners that point to it, so it is constructed before them and destroyed
  // after them.
  std::vector<std::string> journal_;
  Listener a_{"a", journal_};
  Listener b_{"b", journal_};
  Listener c_{"c", journal_};
  CapturingLog log_;

 private:
  platform::Services saved_services_;
  // Runs parallel to all_events(): entry i belongs to row i.
  std::vector<std::size_t> counts_before_;
};

using Journal = std::vector<std::string>;

// With one probe attached, every event in the table is raised once, and the probe must have seen
// exactly one call. A Call that raised a neighbour's list, or its own list twice, would leave too
// many entries or none.
TEST_F(EventBrokerTest, EveryCallRaisesItsOwnEventWithItsArguments) {
  for (const EventCase& tested : all_events()) {
    SCOPED_TRACE(tested.name);
    // Lives for one round of the loop; its destructor clears the list before the next event is
    // tested.
    const std::unique_ptr<Probe> probe = tested.attach();
    for (const EventCase& other : all_events()) {
      const std::string result = other.raise();
      // Rows are told apart by address, which works because all_events() returns the same vector
      // each time. The results of the other events are ignored, since those have no handler here.
      if (&other == &tested) {
        EXPECT_EQ(result, tested.expected_result);
      }
    }
    EXPECT_EQ(probe->seen, Journal{tested.expected_arguments});
  }
}

// TearDown only compares with the count found at SetUp, so a handler already there before the test
// would pass unnoticed; this check is absolute.
TEST_F(EventBrokerTest, EveryListIsEmptyWhenNoTestHoldsAHandler) {
  for (const EventCase& c : all_events()) EXPECT_EQ(c.handler_count(), 0u) << c.name;
}

TEST_F(EventBrokerTest, QueriesWithoutHandlerReturnTheirDefaults) {
  EXPECT_EQ(EventBroker::CallTellMeTheMode(), " ");
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
  // Has to come before the IssueNetCheck calls, which do write to the log.
  EXPECT_TRUE(log_.lines.empty()) << "only IssueNetCheck reports a missing handler";

  EXPECT_FALSE(EventBroker::CallIssueNetCheck(200));
  EXPECT_FALSE(EventBroker::CallIssueNetCheck(500));
  const std::pair<platform::LogLevel, std::string> warning{platform::LogLevel::Warning,
                                                           "IssueNetCheck event is null and called"};
  // Two calls leave two warnings, so the report is repeated for every call and does not depend on
  // the code passed.
  EXPECT_EQ(log_.lines, (std::vector<std::pair<platform::LogLevel, std::string>>{warning, warning}));
}

TEST_F(EventBrokerTest, QueryRunsEveryHandlerAndAnswersWithTheLast) {
  a_.mode = "first";
  b_.mode = "second";
  EventBroker::TellMeTheMode.Subscribe<&Listener::OnTellMeTheMode>(&a_);
  EventBroker::TellMeTheMode.Subscribe<&Listener::OnTellMeTheMode>(&b_);
  EXPECT_EQ(EventBroker::CallTellMeTheMode(), "second");
  EXPECT_EQ(journal_, (Journal{"a", "b"}));
  EventBroker::TellMeTheMode.Unsubscribe<&Listener::OnTellMeTheMode>(&a_);
  EventBroker::TellMeTheMode.Unsubscribe<&Listener::OnTellMeTheMode>(&b_);

  // The last one decides even when an earlier one says otherwise, both ways round.
  journal_.clear();
  a_.answer = true;
  b_.answer = false;
  EventBroker::TellMeButtonDisable.Subscribe<&Listener::OnTellMeButtonDisable>(&a_);
  EventBroker::TellMeButtonDisable.Subscribe<&Listener::OnTellMeButtonDisable>(&b_);
  // Handlers answer true, then false, and the result is false: neither "first wins" nor "any true"
  // would give that.
  EXPECT_FALSE(EventBroker::CallTellMeButtonDisable());
  EXPECT_EQ(journal_, (Journal{"a", "b"}));
  EventBroker::TellMeButtonDisable.Unsubscribe<&Listener::OnTellMeButtonDisable>(&a_);
  EventBroker::TellMeButtonDisable.Unsubscribe<&Listener::OnTellMeButtonDisable>(&b_);

  journal_.clear();
  a_.answer = false;
  b_.answer = true;
  EventBroker::IssueNetCheck.Subscribe<&Listener::OnIssueNetCheck>(&a_);
  EventBroker::IssueNetCheck.Subscribe<&Listener::OnIssueNetCheck>(&b_);
  // Now false, then true, and the result is true, which rules out "first wins" and "all must
  // agree" for this query.
  EXPECT_TRUE(EventBroker::CallIssueNetCheck(503));
  EXPECT_EQ(journal_, (Journal{"a:503", "b:503"}));
  EXPECT_TRUE(log_.lines.empty());
  EventBroker::IssueNetCheck.Unsubscribe<&Listener::OnIssueNetCheck>(&a_);
  EventBroker::IssueNetCheck.Unsubscribe<&Listener::OnIssueNetCheck>(&b_);
}

// Subscribed as c, a, b, so the expected order matches neither the names nor the order in which
// the fixture declares them.
TEST_F(EventBrokerTest, HandlersRunInSubscriptionOrderWithTheSameArguments) {
  EventBroker::PlaySound.Subscribe<&Listener::OnPlaySound>(&c_);
  EventBroker::PlaySound.Subscribe<&Listener::OnPlaySound>(&a_);
  EventBroker::PlaySound.Subscribe<&Listener::OnPlaySound>(&b_);
  EventBroker::CallPlaySound("flip");
  EXPECT_EQ(journal_, (Journal{"c:flip", "a:flip", "b:flip"}));
  EventBroker::PlaySound.Unsubscribe<&Listener::OnPlaySound>(&a_);
  EventBroker::PlaySound.Unsubscribe<&Listener::OnPlaySound>(&b_);
  EventBroker::PlaySound.Unsubscribe<&Listener::OnPlaySound>(&c_);
}

// A raise goes through the handlers as they stood when it began, so b still hears the 1 although a
// has just removed it. An object that unsubscribes must therefore stay alive until a raise in
// progress has ended.
TEST_F(EventBrokerTest, RemovingALaterHandlerDuringARaiseStillCallsItThisTime) {
  a_.during_call = [this] { EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&b_); };
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&b_);
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"a:1", "b:1"}));
  // The hook of a runs again and tries to remove b a second time, which has no effect.
  EventBroker::CallScoreSet(0);
  EXPECT_EQ(journal_, (Journal{"a:1", "b:1", "a:0"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
}

TEST_F(EventBrokerTest, SubscribingDuringARaiseTakesEffectFromTheNextRaise) {
  a_.during_call = [this] { EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&b_); };
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"a:1"}));
  // Without this the second raise would subscribe b once more, and the single Unsubscribe at the
  // end would leave an entry behind.
  a_.during_call = nullptr;
  EventBroker::CallScoreSet(0);
  EXPECT_EQ(journal_, (Journal{"a:1", "a:0", "b:0"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&b_);
}

TEST_F(EventBrokerTest, NewestCardRemovesItselfAfterItsFirstSetup) {
  // The way a dealt card takes exactly one SetupCard: it unsubscribes inside its own handler.
  a_.during_call = [this] { EventBroker::SetupCard.Unsubscribe<&Listener::OnSetupCard>(&a_); };
  EventBroker::SetupCard.Subscribe<&Listener::OnSetupCard>(&a_);
  CardType card;
  EventBroker::CallSetupCard(card, 4);
  // The list is empty by now, so this raise adds no journal entry and the card keeps the 4 from
  // the first.
  EventBroker::CallSetupCard(card, 5);
  EXPECT_EQ(journal_, (Journal{"a:" + describe(card)}));
  EXPECT_EQ(card.id, 4) << "the handler writes into the caller's record, not a copy";
}

TEST_F(EventBrokerTest, ChangesMadeInsideANestedRaiseSpareTheOuterSnapshot) {
  // a raises PlaySound; b's sound handler removes c from ScoreSet while ScoreSet is still
  // being raised: c is called this time, not the next.
  a_.during_call = [] { EventBroker::CallPlaySound("nested"); };
  // Removing, adding and removing again leaves c out of the list in the end, after several changes
  // to it during the outer raise. That is why the cleanup below has no line for c.
  b_.during_call = [this] {
    EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&c_);
    EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&c_);
    EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&c_);
  };
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&c_);
  EventBroker::PlaySound.Subscribe<&Listener::OnPlaySound>(&b_);
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"a:1", "b:nested", "c:1"}));
  journal_.clear();
  // The hooks run again and briefly add c, but this raise began without it, so c is not called.
  EventBroker::CallScoreSet(0);
  EXPECT_EQ(journal_, (Journal{"a:0", "b:nested"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::PlaySound.Unsubscribe<&Listener::OnPlaySound>(&b_);
}

// The list does not merge equal handlers: each Subscribe adds an entry and each Unsubscribe takes
// one away.
TEST_F(EventBrokerTest, HandlerAddedTwiceRunsTwiceUntilRemovedTwice) {
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"a:1", "a:1"}));

  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  journal_.clear();
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"a:1"}));

  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  journal_.clear();
  EventBroker::CallScoreSet(1);
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(EventBroker::ScoreSet.Handlers().empty());
}

TEST_F(EventBrokerTest, UnsubscribeRemovesTheLastEqualEntry) {
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&b_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::CallScoreSet(0);
  // From a, b, a the last entry goes, leaving a, b. Had the first a been removed, the journal
  // would read b, a.
  EXPECT_EQ(journal_, (Journal{"a:0", "b:0"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&b_);
}

// Near misses for removal: an entry matches only if both the object and the list are the right
// ones, and otherwise nothing is removed.
TEST_F(EventBrokerTest, RemovingAHandlerNeverAddedChangesNothing) {
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&b_);
  const auto before = EventBroker::ScoreSet.Handlers();

  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&c_);            // other object, same operation
  EventBroker::PlaySound.Unsubscribe<&Listener::OnPlaySound>(&a_);          // same object, other event
  EventBroker::TellMeTheMode.Unsubscribe<&Listener::OnTellMeTheMode>(&a_);  // an empty list

  EXPECT_EQ(EventBroker::ScoreSet.Handlers(), before);
  EXPECT_TRUE(EventBroker::PlaySound.Handlers().empty());
  EXPECT_TRUE(EventBroker::TellMeTheMode.Handlers().empty());
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"a:1", "b:1"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&b_);
}

// Both entries name the same member function, so the object's address has to be part of the
// comparison; otherwise removing a would take out b, the last entry.
TEST_F(EventBrokerTest, SameOperationOnDifferentObjectsAreDistinctHandlers) {
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&b_);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::CallScoreSet(1);
  EXPECT_EQ(journal_, (Journal{"b:1"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&b_);
}

// Handlers compare by value, object and member function together, so a component need not keep
// what it subscribed in order to remove it later.
TEST_F(EventBrokerTest, AFreshlyMadeHandlerRemovesTheOneAddedEarlier) {
  const auto added = Event<void(int)>::Bind<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe(added);
  Listener* same_object = &a_;
  EXPECT_EQ(Event<void(int)>::Bind<&Listener::OnScoreSet>(same_object), added);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(same_object);
  EXPECT_TRUE(EventBroker::ScoreSet.Handlers().empty());
}

TEST_F(EventBrokerTest, AFailingHandlerEndsTheRaiseAndReachesTheRaiser) {
  b_.during_call = [] { throw std::runtime_error("handler failed"); };
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&b_);
  EventBroker::ScoreSet.Subscribe<&Listener::OnScoreSet>(&c_);
  try {
    EventBroker::CallScoreSet(1);
    // Reached only if the raise returned normally. It records a failure without leaving the test,
    // so the unsubscribing below still runs.
    ADD_FAILURE() << "the failure did not reach the raiser";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "handler failed");
  }
  // b is in the journal because it notes the call before throwing; c, next in line, was never
  // reached.
  EXPECT_EQ(journal_, (Journal{"a:1", "b:1"}));

  // The list is intact and later raises behave normally.
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&b_);
  journal_.clear();
  EventBroker::CallScoreSet(0);
  EXPECT_EQ(journal_, (Journal{"a:0", "c:0"}));
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&a_);
  EventBroker::ScoreSet.Unsubscribe<&Listener::OnScoreSet>(&c_);
}

// The exception replaces the result: the raiser gets neither the default mode nor the answer of b,
// which is not asked.
TEST_F(EventBrokerTest, AFailingQueryHandlerReachesTheRaiser) {
  a_.during_call = [] { throw std::runtime_error("no mode"); };
  EventBroker::TellMeTheMode.Subscribe<&Listener::OnTellMeTheMode>(&a_);
  EventBroker::TellMeTheMode.Subscribe<&Listener::OnTellMeTheMode>(&b_);
  EXPECT_THROW(EventBroker::CallTellMeTheMode(), std::runtime_error);
  EXPECT_EQ(journal_, (Journal{"a"}));
  EventBroker::TellMeTheMode.Unsubscribe<&Listener::OnTellMeTheMode>(&a_);
  EventBroker::TellMeTheMode.Unsubscribe<&Listener::OnTellMeTheMode>(&b_);
}

TEST_F(EventBrokerTest, TheCardRecordReachesHandlersByReference) {
  CardType card;
  card.cardName = "seven of hearts";
  EventBroker::SetupCard.Subscribe<&Listener::OnSetupCard>(&a_);
  EventBroker::SetupCard.Subscribe<&Listener::OnSetupCard>(&b_);
  EventBroker::CallSetupCard(card, 12);
  // Both entries hold the address of the local card, so each handler received the caller's object
  // and not a copy made for the raise.
  EXPECT_EQ(journal_, (Journal{"a:" + describe(card), "b:" + describe(card)}));
  EXPECT_EQ(card.id, 12);
  EventBroker::SetupCard.Unsubscribe<&Listener::OnSetupCard>(&a_);
  EventBroker::SetupCard.Unsubscribe<&Listener::OnSetupCard>(&b_);
}

}  // namespace
