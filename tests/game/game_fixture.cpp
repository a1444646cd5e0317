/*
 * Plays the game scene for the tests and judges answers with a rule table of its own, apart from
 * the deck's code. A test calls start first; it builds server, engine, client and counter, then
 * steps through login to the game scene, and the other helpers rely on the engine it made. The
 * waiting helpers step fixed frames until the scene, the recorded traffic or the count of open
 * requests reaches the state they want. An answer joins these parts: it waits for the buttons,
 * peeks at the next card, picks a button from the table, presses it and reads the traffic up to
 * the judgement.
 */
#include "tests/game/game_fixture.hpp"

#include <stdexcept>

#include "cards/game_modes.hpp"
#include "engine/curl_transport.hpp"
#include "platform/log.hpp"

namespace game_test {
namespace {

// The right button of each set for a card, from the rules of the game: ranks 1 to 13, the
// primes among them 2, 3, 5, 7, 11 and 13.
bool IsPrimeRank(int rank) {
  return rank == 2 || rank == 3 || rank == 5 || rank == 7 || rank == 11 || rank == 13;
}

// The two answers are named apart from the shown list because a suit mode shows a third object,
// such as ClubsQuestion, that is never the right or the wrong answer.
struct ModeRule {
  ModeButtons buttons;
  std::string yes;  // the button that is right when `holds` is true
  std::string no;
  // A plain function pointer is enough as the rules capture nothing; only higherlower looks at the
  // face-up card.
  bool (*holds)(const CardType& face_up, const CardType& next);
};

const std::vector<ModeRule>& Rules() {
  // Built once and kept for the whole run, so the references handed out by ButtonsOf stay valid.
  // An equal rank is not higher: for a 7 after a 7, 7 > 7 is false and Lower is the right button.
  static const std::vector<ModeRule> rules = {
      {{"higherlower", {"Higher", "Lower"}},
       "Higher",
       "Lower",
       [](const CardType& face_up, const CardType& next) { return next.roleNumber > face_up.roleNumber; }},
      {{"redblack", {"Red", "Black"}},
       "Red",
       "Black",
       [](const CardType&, const CardType& next) { return next.color == "red"; }},
      {{"prime", {"Prime", "NotPrime"}},
       "Prime",
       "NotPrime",
       [](const CardType&, const CardType& next) { return IsPrimeRank(next.roleNumber); }},
      {{"evenodd", {"Even", "Odd"}},
       "Even",
       "Odd",
       [](const CardType&, const CardType& next) { return next.roleNumber % 2 == 0; }},
      {{"clubs", {"ClubsQuestion", "Clubs", "NotClubs"}},
       "Clubs",
       "NotClubs",
       [](const CardType&, const CardType& next) { return next.cardType == CardType::Type::Clubs; }},
      {{"spades", {"SpadesQuestion", "Spades", "NotSpades"}},
       "Spades",
       "NotSpades",
       [](const CardType&, const CardType& next) { return next.cardType == CardType::Type::Spades; }},
      {{"hearts", {"HeartsQuestion", "Hearts", "NotHearts"}},
       "Hearts",
       "NotHearts",
       [](const CardType&, const CardType& next) { return next.cardType == CardType::Type::Hearts; }},
      {{"diamonds", {"DiamondsQuestion", "Diamonds", "NotDiamonds"}},
       "Diamonds",
       "NotDiamonds",
       [](const CardType&, const CardType& next) { return next.cardType == CardType::Type::Diamonds; }},
  };
  return rules;
}

const ModeRule& RuleOf(const std::string& mode_key) {
  for (const ModeRule& rule : Rules()) {
    if (rule.buttons.key == mode_key) return rule;
  }
  // Throwing keeps the returned reference valid for every caller; a mode without an entry ends the
  // test with its key in the message.
  throw std::invalid_argument("no answer buttons for mode '" + mode_key + "'");
}

}  // namespace

const ModeButtons& ButtonsOf(const std::string& mode_key) { return RuleOf(mode_key).buttons; }

// In evenodd with a next card of rank 8 the rule holds, so this gives Even and WrongButton gives
// Odd.
std::string RightButton(const std::string& mode_key, const CardType& face_up, const CardType& next) {
  const ModeRule& rule = RuleOf(mode_key);
  return rule.holds(face_up, next) ? rule.yes : rule.no;
}

std::string WrongButton(const std::string& mode_key, const CardType& face_up, const CardType& next) {
  const ModeRule& rule = RuleOf(mode_key);
  return rule.holds(face_up, next) ? rule.no : rule.yes;
}

void GameSceneTest::SetUp() {
  // Handlers outlive a single test, so leftovers are looked for before the traffic recorder adds
  // its own.
  ASSERT_EQ(scene_test::EventsWithHandlers(), std::vector<std::string>{})
      << "an earlier test left handlers behind";
  traffic.subscribe();
}

void GameSceneTest::TearDown() {
  // Users go before what they use: the engine lets go of the counter, the counter of the client it
  // forwards to, and the server goes last. The engine is null when a test never called start.
  if (engine_) engine_->set_backend(nullptr);
  counting_.reset();
  client_.reset();
  engine_.reset();
  server_.reset();
  traffic.unsubscribe();
  EXPECT_EQ(scene_test::EventsWithHandlers(), std::vector<std::string>{})
      << "handlers outlived their components";
}

void GameSceneTest::start(std::uint32_t seed) {
  nextcard_app::EmbeddedBackendOptions server_options;
  // Server and engine share the directory of this fixture object, which GoogleTest makes anew for
  // each test.
  server_options.data_dir = data_.path();
  server_options.log = [](std::string_view) {};
  server_ = std::make_unique<nextcard_app::EmbeddedBackend>(std::move(server_options));

  engine::EngineOptions options;
  options.data_dir = data_.path();
  options.seed = seed;
  engine_ = std::make_unique<engine::Engine>(options);
  online::HttpBackendSettings settings;
  settings.base_url = server_->base_url();
  client_ = std::make_unique<online::HttpBackend>(settings, engine::make_curl_transport);
  counting_ = std::make_unique<CountingBackend>(*client_);
  // The engine gets a bare pointer while the fixture keeps ownership, which is why TearDown
  // detaches it first.
  engine_->set_backend(counting_.get());

  engine_->register_scene(scenes::kLoadingScene, scenes::build_loading_scene);
  // The main menu is not part of these tests: a scene that stays put once the run is left.
  engine_->register_scene(scenes::kMenuScene,
                          [](engine::SceneBuilder& scene) { scene.add_object("MainMenuStandIn"); });
  engine_->register_scene(scenes::kGameScene, scenes::build_game_scene);
  // Hooked in before the first load so that scenes_seen covers the loading scene too.
  engine_->add_frame_end_hook([this] { scenes_seen.push_back(engine_->active_index()); });
  ASSERT_TRUE(engine_->load_scene(scenes::kLoadingScene));

  // A first run: the player names the account, the loading scene opens the menu, and the
  // menu's play control would open the game scene.
  const auto deadline = std::chrono::steady_clock::now() + kNetworkDeadline;
  // The panel can still be up on later frames while the name is being sent; this flag keeps the
  // loop from confirming twice.
  bool named = false;
  while (engine_->active_index() != scenes::kMenuScene) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never reached the main menu:\n" << log_text();
    platform::Object* panel = find(scenes::loading_objects::kDisplayNamePanel);
    if (!named && panel != nullptr && panel->active_in_hierarchy()) {
      find(scenes::loading_objects::kNameField)->get<platform::TextInput>()->set_text("Tester");
      press(scenes::loading_objects::kConfirm);
      named = true;
    }
    engine_->step(kFrame);
    // Answers arrive in real time while frames are simulated, so the loop gives the network
    // threads a moment and its deadline uses the wall clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(settle_backend()) << "the first scores were never answered";
  engine_->scenes().load(scenes::kGameScene);
  ASSERT_TRUE(step_until([this] { return engine_->active_index() == scenes::kGameScene; }, 10));
  // These answers place the score goals. Returning earlier would let a late one overwrite a goal
  // that a test sets itself.
  ASSERT_TRUE(settle_backend()) << "the leaderboard lookups never answered";
}

// The condition is tested before each step and once more after the last, so one that already holds
// costs no frame.
bool GameSceneTest::step_until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    engine_->step(kFrame);
  }
  return done();
}

void GameSceneTest::frames(int count) { engine_->run_frames(count, kFrame); }

bool GameSceneTest::settle_backend() {
  const auto deadline = std::chrono::steady_clock::now() + kNetworkDeadline;
  // Counts only requests already sent. After a press that reloads the scene, step a frame first or
  // this returns at once.
  while (counting_->in_flight() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine_->step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

platform::Object* GameSceneTest::find(std::string_view name) const { return engine_->objects().find(name); }

namespace {
template <class T>
T& Component(const platform::Object* object, std::string_view name) {
  T* found = object != nullptr ? object->get<T>() : nullptr;
  // Throws instead of returning null so the accessors below can hand out references.
  if (found == nullptr) throw std::runtime_error("no component on object '" + std::string(name) + "'");
  return *found;
}
}  // namespace

CardDeck& GameSceneTest::deck() const {
  return Component<CardDeck>(find(scenes::game_objects::kDeck), scenes::game_objects::kDeck);
}
Score& GameSceneTest::score() const {
  return Component<Score>(find(scenes::game_objects::kScore), scenes::game_objects::kScore);
}
PlayButtons& GameSceneTest::buttons() const {
  return Component<PlayButtons>(find(scenes::game_objects::kButtons), scenes::game_objects::kButtons);
}

std::string GameSceneTest::mode() const { return std::string(KeyOfMode(deck().currentGameMode)); }

std::vector<std::string> GameSceneTest::shown_buttons() const {
  return scene_test::ShownButtons(*find(scenes::game_objects::kButtons));
}

bool GameSceneTest::pressable(std::string_view name) const {
  const platform::Object* object = find(name);
  if (object == nullptr || !object->active_in_hierarchy()) return false;
  const auto* button = object->get<platform::Button>();
  return button != nullptr && button->interactable;
}

// A failed ASSERT leaves only this function; the caller carries on with its next statement.
void GameSceneTest::press(std::string_view name) {
  platform::Object* object = find(name);
  ASSERT_NE(object, nullptr) << "no object '" << name << "'";
  auto* button = object->get<platform::Button>();
  ASSERT_NE(button, nullptr) << "'" << name << "' is not a button";
  ASSERT_TRUE(object->active_in_hierarchy()) << "'" << name << "' is not shown";
  ASSERT_TRUE(button->press()) << "'" << name << "' did not take the press";
}

bool GameSceneTest::wait_for_answer_buttons(int max_frames) {
  return step_until(
      [this] {
        // Looked up again on each frame because the mode may change during the wait. The last
        // object is tested since it is an answer in every set: clubs ends with NotClubs but begins
        // with ClubsQuestion.
        const ModeButtons& set = ButtonsOf(mode());
        return shown_buttons() == set.shown && pressable(set.shown.back());
      },
      max_frames);
}

const CardType& GameSceneTest::peek_next_card() {
  CardDeck& cards = deck();
  // The draw moves both the random source and previousSelected, so both are saved. The forecast
  // holds only while nothing else draws before the deal.
  const engine::SeededRandom saved = engine_->random();
  const std::int32_t previous = cards.previousSelected;
  CardType* next = cards.ChooseRandom();
  // Restored before the null check, so the deck is unchanged even when this throws.
  engine_->random() = saved;
  cards.previousSelected = previous;
  if (next == nullptr) throw std::runtime_error("the deck cannot deal");
  return *next;
}

Answered GameSceneTest::answer(bool right) {
  Answered answered;
  if (!wait_for_answer_buttons()) {
    ADD_FAILURE() << "the answer buttons of '" << mode()
                  << "' never came back; shown: " << ::testing::PrintToString(shown_buttons());
    // The cards stay null and the traffic empty here, so has is false for any line.
    return answered;
  }
  const std::string key = mode();
  // Taken before the press, because the deal replaces the selected card.
  answered.face_up = deck().SelectedCard;
  answered.next = &peek_next_card();
  answered.button = right ? RightButton(key, *answered.face_up, *answered.next)
                          : WrongButton(key, *answered.face_up, *answered.next);
  // Marked before the press so that events raised during the press itself are included.
  const std::size_t mark = traffic.mark();
  press(answered.button);
  const bool judged = step_until([&] {
    const auto since = traffic.since(mark);
    return std::find(since.begin(), since.end(), "CheckResult") != since.end();
  });
  EXPECT_TRUE(judged) << "no judgement after pressing " << answered.button;
  answered.traffic = traffic.since(mark);
  return answered;
}

platform::Object* GameSceneTest::joker_panel() const { return find(scenes::game_objects::kJokerPanel); }

std::vector<Joker*> GameSceneTest::jokers() const {
  std::vector<Joker*> found;
  const platform::Object* panel = joker_panel();
  if (panel == nullptr) return found;
  for (platform::Object* kid : panel->children()) {
    if (auto* joker = kid->get<Joker>()) found.push_back(joker);
  }
  return found;
}

bool GameSceneTest::wait_for_jokers(int max_frames) {
  return step_until(
      [this] {
        const auto live = jokers();
        // The size is checked first, since all_of is true for an empty list and would accept a
        // missing panel.
        return live.size() == 3 && std::all_of(live.begin(), live.end(), [this](Joker* joker) {
                 return pressable(joker->object().name());
               });
      },
      max_frames);
}

std::string GameSceneTest::log_text() const {
  std::string text;
  for (const auto& entry : engine_->log().entries()) text += entry.text + "\n";
  return text;
}

}  // namespace game_test
