// Shared by the game scene's component tests: a recorder of broker traffic, a fixture that runs
// one scene on the real engine in fixed frame steps, and small builders for scene objects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/card_type.hpp"
#include "cardtable/play_buttons.hpp"
#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "events/event_broker.hpp"
#include "platform/object.hpp"
#include "platform/renderers.hpp"
#include "platform/widgets.hpp"

namespace scene_test {

inline constexpr float kFrame = 1.0F / 64.0F;  // exact in binary, so game time adds up exactly

// Everything raised on the events the game scene uses, in order, as short texts.
struct Traffic {
  std::vector<std::string> lines;

  void SetupCard(CardType& card, int id) {
    lines.push_back("SetupCard " + card.cardName + " " + std::to_string(id));
  }
  void ChangeGameMode(const std::string& mode) { lines.push_back("ChangeGameMode " + mode); }
  void ScoreSet(int number) { lines.push_back("ScoreSet " + std::to_string(number)); }
  void PlayerMadeChoice(const std::string& choice) { lines.push_back("PlayerMadeChoice " + choice); }
  void PlayerWasWrong() { lines.push_back("PlayerWasWrong"); }
  void CheckResult() { lines.push_back("CheckResult"); }
  void DestroyCard(int id) { lines.push_back("DestroyCard " + std::to_string(id)); }
  void DisableButtons(bool joker, bool effect) {
    lines.push_back(std::string("DisableButtons ") + (joker ? "true" : "false") + " " +
                    (effect ? "true" : "false"));
  }
  void EnableButtons(int shields) { lines.push_back("EnableButtons " + std::to_string(shields)); }
  void NotChosenJokersDie() { lines.push_back("NotChosenJokersDie"); }
  void EnterCardToArchive(const platform::Sprite& face) {
    lines.push_back("EnterCardToArchive " + face.name);
  }
  void AllEffectsGetDestroyed() { lines.push_back("AllEffectsGetDestroyed"); }
  void MusicOff(int scene) { lines.push_back("MusicOff " + std::to_string(scene)); }
  void SfxOff() { lines.push_back("SfxOff"); }
  void PlaySound(const std::string& name) { lines.push_back("PlaySound " + name); }

  void subscribe() {
    EventBroker::SetupCard.Subscribe<&Traffic::SetupCard>(this);
    EventBroker::ChangeGameMode.Subscribe<&Traffic::ChangeGameMode>(this);
    EventBroker::ScoreSet.Subscribe<&Traffic::ScoreSet>(this);
    EventBroker::PlayerMadeChoice.Subscribe<&Traffic::PlayerMadeChoice>(this);
    EventBroker::PlayerWasWrong.Subscribe<&Traffic::PlayerWasWrong>(this);
    EventBroker::CheckResult.Subscribe<&Traffic::CheckResult>(this);
    EventBroker::DestroyCard.Subscribe<&Traffic::DestroyCard>(this);
    EventBroker::DisableButtons.Subscribe<&Traffic::DisableButtons>(this);
    EventBroker::EnableButtons.Subscribe<&Traffic::EnableButtons>(this);
    EventBroker::NotChosenJokersDie.Subscribe<&Traffic::NotChosenJokersDie>(this);
    EventBroker::EnterCardToArchive.Subscribe<&Traffic::EnterCardToArchive>(this);
    EventBroker::AllEffectsGetDestroyed.Subscribe<&Traffic::AllEffectsGetDestroyed>(this);
    EventBroker::MusicOff.Subscribe<&Traffic::MusicOff>(this);
    EventBroker::SfxOff.Subscribe<&Traffic::SfxOff>(this);
    EventBroker::PlaySound.Subscribe<&Traffic::PlaySound>(this);
  }
  void unsubscribe() {
    EventBroker::SetupCard.Unsubscribe<&Traffic::SetupCard>(this);
    EventBroker::ChangeGameMode.Unsubscribe<&Traffic::ChangeGameMode>(this);
    EventBroker::ScoreSet.Unsubscribe<&Traffic::ScoreSet>(this);
    EventBroker::PlayerMadeChoice.Unsubscribe<&Traffic::PlayerMadeChoice>(this);
    EventBroker::PlayerWasWrong.Unsubscribe<&Traffic::PlayerWasWrong>(this);
    EventBroker::CheckResult.Unsubscribe<&Traffic::CheckResult>(this);
    EventBroker::DestroyCard.Unsubscribe<&Traffic::DestroyCard>(this);
    EventBroker::DisableButtons.Unsubscribe<&Traffic::DisableButtons>(this);
    EventBroker::EnableButtons.Unsubscribe<&Traffic::EnableButtons>(this);
    EventBroker::NotChosenJokersDie.Unsubscribe<&Traffic::NotChosenJokersDie>(this);
    EventBroker::EnterCardToArchive.Unsubscribe<&Traffic::EnterCardToArchive>(this);
    EventBroker::AllEffectsGetDestroyed.Unsubscribe<&Traffic::AllEffectsGetDestroyed>(this);
    EventBroker::MusicOff.Unsubscribe<&Traffic::MusicOff>(this);
    EventBroker::SfxOff.Unsubscribe<&Traffic::SfxOff>(this);
    EventBroker::PlaySound.Unsubscribe<&Traffic::PlaySound>(this);
  }

  // What was raised since `mark` (a size of `lines` taken earlier).
  std::vector<std::string> since(std::size_t mark) const {
    return {lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end()};
  }
  std::size_t mark() const { return lines.size(); }
};

// Names parameterised cases after their `name` field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param_info) const {
    return param_info.param.name;
  }
};

// Answers TellMeButtonDisable with a set value, standing in for the answer buttons.
struct HeldBack {
  bool value = false;
  bool Answer() { return value; }
};

// Names of the events whose handler lists still hold entries; empty once a scene is gone.
inline std::vector<std::string> EventsWithHandlers() {
  std::vector<std::string> left;
  auto check = [&left](const char* name, const auto& event) {
    if (!event.Handlers().empty()) left.emplace_back(name);
  };
  check("SetupCard", EventBroker::SetupCard);
  check("ChangeGameMode", EventBroker::ChangeGameMode);
  check("DeActivateCard", EventBroker::DeActivateCard);
  check("ScoreSet", EventBroker::ScoreSet);
  check("PlayerMadeChoice", EventBroker::PlayerMadeChoice);
  check("PlayerWasWrong", EventBroker::PlayerWasWrong);
  check("CheckResult", EventBroker::CheckResult);
  check("DestroyCard", EventBroker::DestroyCard);
  check("DisableButtons", EventBroker::DisableButtons);
  check("EnableButtons", EventBroker::EnableButtons);
  check("NotChosenJokersDie", EventBroker::NotChosenJokersDie);
  check("EnterCardToArchive", EventBroker::EnterCardToArchive);
  check("AllEffectsGetDestroyed", EventBroker::AllEffectsGetDestroyed);
  check("MusicOff", EventBroker::MusicOff);
  check("SfxOff", EventBroker::SfxOff);
  check("TellMeTheMode", EventBroker::TellMeTheMode);
  check("TellMeButtonDisable", EventBroker::TellMeButtonDisable);
  check("PlaySound", EventBroker::PlaySound);
  check("NetProblemMessage", EventBroker::NetProblemMessage);
  check("UsernameOK", EventBroker::UsernameOK);
  check("IssueNetCheck", EventBroker::IssueNetCheck);
  check("GetLostItems", EventBroker::GetLostItems);
  check("IssueLeaderboardCommand", EventBroker::IssueLeaderboardCommand);
  check("CheckScore", EventBroker::CheckScore);
  return left;
}

// One game scene (build index 3) on a fresh engine, seeded, stepped in fixed frames. Every
// component must have given its handlers back once the engine is gone.
class SceneTest : public ::testing::Test {
 protected:
  using Build = std::function<void(engine::SceneBuilder&)>;

  void SetUp() override {
    ASSERT_EQ(EventsWithHandlers(), std::vector<std::string>{}) << "an earlier test left handlers behind";
    traffic.subscribe();
    engine::EngineOptions options;
    options.seed = 7;
    engine = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    engine.reset();
    traffic.unsubscribe();
    EXPECT_EQ(EventsWithHandlers(), std::vector<std::string>{}) << "handlers outlived their components";
  }

  void load(int build_index, Build build) {
    engine->register_scene(build_index, std::move(build));
    ASSERT_TRUE(engine->load_scene(build_index));
  }
  void load(Build build) { load(3, std::move(build)); }
  void frames(int count) { engine->run_frames(count, kFrame); }
  bool logged(platform::LogLevel level, std::string_view text) const {
    return engine->log().contains(level, text);
  }

  Traffic traffic;
  std::unique_ptr<engine::Engine> engine;
};

// A card model whose material 1 shows the face.
inline platform::MeshRenderer& AddCardMesh(platform::Object& object) {
  auto& mesh = object.add<platform::MeshRenderer>();
  mesh.mesh = "card";
  mesh.materials.resize(2);
  return mesh;
}

// The face shown by material 1: both textures, which must agree.
inline std::string FaceOf(const platform::MeshRenderer& mesh) {
  if (mesh.materials.size() < 2) return "<no material 1>";
  const platform::Sprite* base = mesh.materials[1].texture("_BaseMap");
  const platform::Sprite* emission = mesh.materials[1].texture("_EmissionMap");
  if (base == nullptr || emission == nullptr) return "<none>";
  if (!(*base == *emission)) return "<mismatch " + base->name + "/" + emission->name + ">";
  return base->name;
}

// The answer buttons as the game scene lays them out: one child object per button or question,
// named after its field, each press bound to its answer; only the higher-or-lower pair starts shown.
inline PlayButtons& AddAnswerButtons(platform::Object& root) {
  auto& buttons = root.add<PlayButtons>();
  struct Entry {
    const char* name;
    platform::Object* PlayButtons::*field;
    void (PlayButtons::*press)();  // nullptr for a question display
  };
  const Entry entries[] = {
      {"higher", &PlayButtons::higher, &PlayButtons::Higher},
      {"lower", &PlayButtons::lower, &PlayButtons::Lower},
      {"red", &PlayButtons::red, &PlayButtons::Red},
      {"black", &PlayButtons::black, &PlayButtons::Black},
      {"prime", &PlayButtons::prime, &PlayButtons::Prime},
      {"notPrime", &PlayButtons::notPrime, &PlayButtons::NotPrime},
      {"even", &PlayButtons::even, &PlayButtons::Even},
      {"odd", &PlayButtons::odd, &PlayButtons::Odd},
      {"clubsQ", &PlayButtons::clubsQ, nullptr},
      {"clubs", &PlayButtons::clubs, &PlayButtons::Yes},
      {"notClubs", &PlayButtons::notClubs, &PlayButtons::No},
      {"spadesQ", &PlayButtons::spadesQ, nullptr},
      {"spades", &PlayButtons::spades, &PlayButtons::Yes},
      {"notSpades", &PlayButtons::notSpades, &PlayButtons::No},
      {"heartsQ", &PlayButtons::heartsQ, nullptr},
      {"hearts", &PlayButtons::hearts, &PlayButtons::Yes},
      {"notHearts", &PlayButtons::notHearts, &PlayButtons::No},
      {"diamondsQ", &PlayButtons::diamondsQ, nullptr},
      {"diamonds", &PlayButtons::diamonds, &PlayButtons::Yes},
      {"notDiamonds", &PlayButtons::notDiamonds, &PlayButtons::No},
  };
  for (const Entry& entry : entries) {
    platform::Object& object = root.add_child(entry.name);
    buttons.*entry.field = &object;
    if (entry.press != nullptr) {
      auto& button = object.add<platform::Button>();
      button.on_click.push_back([&buttons, press = entry.press] { (buttons.*press)(); });
    }
    const std::string name = entry.name;
    object.set_active(name == "higher" || name == "lower");
  }
  return buttons;
}

// The names of the answer-button objects that are shown, in layout order.
inline std::vector<std::string> ShownButtons(const platform::Object& root) {
  std::vector<std::string> shown;
  for (const platform::Object* kid : root.children()) {
    if (kid->active_self()) shown.push_back(kid->name());
  }
  return shown;
}

}  // namespace scene_test
