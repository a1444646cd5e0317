// The game scene (build index 3) played end to end: our own backend started in-process on a
// loopback port, the real HTTP client, the engine seeded and stepped in fixed frames of 1/60 s,
// the real loading scene logging in and naming a new player, and the answer and joker buttons
// pressed through their press bindings as the front end presses them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "cardtable/card_deck.hpp"
#include "cardtable/joker.hpp"
#include "cardtable/play_buttons.hpp"
#include "cardtable/score.hpp"
#include "engine/engine.hpp"
#include "engine/scene_loader.hpp"
#include "events/event_broker.hpp"
#include "online/http_backend.hpp"
#include "platform/backend.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/loading_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "tests/cardtable/scene_fixture.hpp"
#include "tests/online/forwarding_backend.hpp"
#include "tests/online/temp_dir.hpp"

namespace game_test {

inline constexpr float kFrame = 1.0F / 60.0F;
inline constexpr std::chrono::seconds kNetworkDeadline{20};

// The real client with a count of the requests still waiting for their answer, so a test can
// wait until the leaderboard lookups have placed their goals before it plays.
class CountingBackend final : public online_test::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;

  int in_flight() const { return in_flight_; }
  int sent() const { return sent_; }

 private:
  // Whichever of the two handlers runs closes the request.
  std::function<void()> on_request(std::string_view /*api_endpoint*/) override {
    auto open = std::make_shared<bool>(true);
    ++in_flight_;
    ++sent_;
    return [this, open] {
      if (*open) {
        *open = false;
        --in_flight_;
      }
    };
  }

  int in_flight_ = 0;
  int sent_ = 0;
};

// The answer buttons of one mode: the one that is right for a card and the other one.
struct ModeButtons {
  std::string key;                 // the mode key
  std::vector<std::string> shown;  // objects of the set, in layout order
};

const ModeButtons& ButtonsOf(const std::string& mode_key);
// The button that answers right about `next` following `face_up` in the mode, judged by the
// rules of the game rather than by the deck's code.
std::string RightButton(const std::string& mode_key, const CardType& face_up, const CardType& next);
std::string WrongButton(const std::string& mode_key, const CardType& face_up, const CardType& next);

// What one answer did: the cards, the button and the broker traffic from the press until the
// new card's judgement was reported.
struct Answered {
  const CardType* face_up = nullptr;
  const CardType* next = nullptr;
  std::string button;
  std::vector<std::string> traffic;

  bool has(const std::string& line) const {
    return std::find(traffic.begin(), traffic.end(), line) != traffic.end();
  }
};

class GameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the backend, logs in through scene 0 and waits for the game scene with its lookups.
  void start(std::uint32_t seed);

  // Steps one frame at a time until `done` holds, at most `max_frames`; false when it never did.
  bool step_until(const std::function<bool()>& done, int max_frames = 3600);
  void frames(int count);
  // Steps frames (yielding to the network threads) until no backend request waits.
  bool settle_backend();

  platform::Object* find(std::string_view name) const;
  CardDeck& deck() const;
  Score& score() const;
  PlayButtons& buttons() const;
  std::string mode() const;
  // The objects of the answer set that are shown.
  std::vector<std::string> shown_buttons() const;
  bool pressable(std::string_view name) const;
  // Presses a button through its binding; fails the test when it cannot be pressed now.
  void press(std::string_view name);

  // Waits until the answer set of the current mode can be pressed.
  bool wait_for_answer_buttons(int max_frames = 1200);
  // The card the next deal will bring: the deck's own draw, made on a copy of the random
  // source and undone.
  const CardType& peek_next_card();
  // Presses the right (or wrong) button of the current mode and waits for the judgement.
  Answered answer(bool right);

  // The joker panel's live jokers.
  platform::Object* joker_panel() const;
  std::vector<Joker*> jokers() const;
  // Waits until the jokers of an open offer can be pressed.
  bool wait_for_jokers(int max_frames = 600);

  std::string log_text() const;

  online_test::TempDir data_;
  std::unique_ptr<nextcard_app::EmbeddedBackend> server_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<online::HttpBackend> client_;
  std::unique_ptr<CountingBackend> counting_;
  scene_test::Traffic traffic;
  // Active scene after every frame, so a test sees scenes that came and went.
  std::vector<int> scenes_seen;
};

}  // namespace game_test
