// The score's tests: a small game scene holding only Score (its labels, panels, effect and text
// templates) on a real engine whose preferences live in a file, and a real backend started
// in-process. The game's HTTP client is wrapped in a pass-through that keeps what Score sent,
// so a test can tell how many posts left and wait until each was answered; it can also refuse
// posts itself, as a network failure would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/embedded-backend/embedded_backend.hpp"
#include "cardtable/effect_destroyer.hpp"
#include "cardtable/score.hpp"
#include "engine/curl_transport.hpp"
#include "engine/engine.hpp"
#include "events/event_broker.hpp"
#include "online/http_backend.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/title_id.hpp"
#include "platform/animation.hpp"
#include "platform/main_thread.hpp"
#include "platform/object.hpp"
#include "platform/renderers.hpp"
#include "platform/services.hpp"
#include "platform/widgets.hpp"
#include "tests/cardtable/scene_fixture.hpp"
#include "tests/online/forwarding_backend.hpp"
#include "tests/online/temp_dir.hpp"

namespace score_test {

inline constexpr float kFrame = 1.0F / 64.0F;
// Bounds a wait for network answers; never a measure of anything.
inline constexpr std::chrono::seconds kAnswerDeadline{20};
// The country a loopback login is placed in by the shipped title settings.
inline constexpr const char* kHomeCountry = "United States";

using Stats = std::map<std::string, int>;

// Hands every request to the real client unchanged; keeps the posts and the leaderboard
// lookups that were sent and counts their answers. Posts and lookups are also noted in the
// traffic lines, so their order against the broker's events can be checked.
class RecordingBackend final : public online_test::ForwardingBackend {
 public:
  RecordingBackend(platform::Backend& real, std::vector<std::string>& lines)
      : ForwardingBackend(real), lines_(lines) {}

  std::vector<std::vector<wire::StatisticUpdate>> posts;
  std::vector<std::string> lookups;  // statistic names asked around the player
  int posts_answered = 0;
  int posts_failed = 0;
  int lookups_answered = 0;
  int lookups_failed = 0;
  // The report of every failed post or lookup, in answering order.
  std::vector<std::string> failure_reports;
  // Posts still to refuse before any reaches the server, as a network failure would.
  int refuse_posts = 0;

  void UpdatePlayerStatistics(const wire::UpdatePlayerStatisticsRequest& request,
                              platform::ResultHandler<wire::UpdatePlayerStatisticsResult> on_result,
                              platform::FailureHandler on_failure) override {
    posts.push_back(request.statistics);
    std::string line = "post";
    for (const auto& statistic : request.statistics) {
      line += " " + statistic.statistic_name + "=" + std::to_string(statistic.value);
    }
    lines_.push_back(line);
    auto failed = [this, on_failure = std::move(on_failure)](const platform::BackendError& error) {
      ++posts_answered;
      ++posts_failed;
      failure_reports.push_back(error.Report);
      on_failure(error);
    };
    if (refuse_posts > 0) {
      --refuse_posts;
      wire::ErrorRecord refused;
      refused.error = "ServiceUnavailable";
      refused.error_message = "refused by the test";
      // Answered during a later frame, as every answer is.
      platform::main_thread().post([failed = std::move(failed), refused] {
        failed(platform::MakeBackendError("/Client/UpdatePlayerStatistics", refused));
      });
      return;
    }
    inner_.UpdatePlayerStatistics(
        request,
        [this, on_result = std::move(on_result)](const wire::UpdatePlayerStatisticsResult& result) {
          ++posts_answered;
          on_result(result);
        },
        std::move(failed));
  }

  void GetLeaderboardAroundPlayer(const wire::GetLeaderboardAroundPlayerRequest& request,
                                  platform::ResultHandler<wire::LeaderboardResult> on_result,
                                  platform::FailureHandler on_failure) override {
    lookups.push_back(request.statistic_name);
    lines_.push_back("lookup " + request.statistic_name);
    inner_.GetLeaderboardAroundPlayer(
        request,
        [this, on_result = std::move(on_result)](const wire::LeaderboardResult& result) {
          ++lookups_answered;
          on_result(result);
        },
        [this, on_failure = std::move(on_failure)](const platform::BackendError& error) {
          ++lookups_answered;
          ++lookups_failed;
          failure_reports.push_back(error.Report);
          on_failure(error);
        });
  }

  // The "HighScore" value of each post, in sending order.
  std::vector<int> posted_totals() const {
    std::vector<int> totals;
    for (const auto& post : posts) {
      for (const auto& statistic : post) {
        if (statistic.statistic_name == "HighScore") totals.push_back(statistic.value);
      }
    }
    return totals;
  }

 private:
  std::vector<std::string>& lines_;
};

// NetProblemMessage raises, in order.
struct Problems {
  std::vector<std::string> messages;
  void NetProblemMessage(const std::string& message) { messages.push_back(message); }
};

// The effect copies Score made, in order, with the captions of each text copy.
struct Celebration {
  std::string effect;  // "low", "mid" or "high"
  std::string big;     // the caption picture of the "Big" element
  std::string small;   // of the "Small" element
  std::string other;   // of an element with another name, which no celebration changes
  bool operator==(const Celebration&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Celebration& made) {
  return out << "{" << made.effect << " " << made.big << " " << made.small << " " << made.other << "}";
}

inline Stats AsStats(const std::vector<wire::StatisticUpdate>& list) {
  Stats stats;
  for (const auto& statistic : list) stats[statistic.statistic_name] = statistic.value;
  return stats;
}

// All eight goals as the scene configures them, in Score's own test order.
struct Goals {
  std::int32_t topRankGloballyGoal = -1;
  std::int32_t topRankInCountryGoal = -1;
  std::int32_t fantasticScoreGoal = -1;
  std::int32_t amazingScoreGoal = -1;
  std::int32_t awesomeScoreGoal = -1;
  std::int32_t notbadScoreGoal = -1;
  std::int32_t goodScoreGoal = -1;
  std::int32_t greatScoreGoal = -1;
  bool operator==(const Goals&) const = default;

  static Goals Of(const Score& score) {
    return {score.topRankGloballyGoal, score.topRankInCountryGoal, score.fantasticScoreGoal,
            score.amazingScoreGoal,    score.awesomeScoreGoal,     score.notbadScoreGoal,
            score.goodScoreGoal,       score.greatScoreGoal};
  }
  void ApplyTo(Score& score) const {
    score.topRankGloballyGoal = topRankGloballyGoal;
    score.topRankInCountryGoal = topRankInCountryGoal;
    score.fantasticScoreGoal = fantasticScoreGoal;
    score.amazingScoreGoal = amazingScoreGoal;
    score.awesomeScoreGoal = awesomeScoreGoal;
    score.notbadScoreGoal = notbadScoreGoal;
    score.goodScoreGoal = goodScoreGoal;
    score.greatScoreGoal = greatScoreGoal;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Goals& goals) {
  return out << "{globalTop " << goals.topRankGloballyGoal << ", countryTop " << goals.topRankInCountryGoal
             << ", fantastic " << goals.fantasticScoreGoal << ", amazing " << goals.amazingScoreGoal
             << ", awesome " << goals.awesomeScoreGoal << ", notbad " << goals.notbadScoreGoal << ", good "
             << goals.goodScoreGoal << ", great " << goals.greatScoreGoal << "}";
}

class ScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(scene_test::EventsWithHandlers(), std::vector<std::string>{})
        << "an earlier test left handlers behind";
    traffic.subscribe();
    EventBroker::NetProblemMessage.Subscribe<&Problems::NetProblemMessage>(&problems);
    nextcard_app::EmbeddedBackendOptions options;
    options.data_dir = server_dir_.path();
    options.log = [](std::string_view) {};
    server_ = std::make_unique<nextcard_app::EmbeddedBackend>(std::move(options));
    start_engine();
  }

  void TearDown() override {
    stop_engine();
    server_.reset();
    EventBroker::NetProblemMessage.Unsubscribe<&Problems::NetProblemMessage>(&problems);
    traffic.unsubscribe();
    EXPECT_EQ(scene_test::EventsWithHandlers(), std::vector<std::string>{})
        << "handlers outlived their components";
  }

  // A fresh engine on the same preferences file, with the game's client installed.
  void start_engine() {
    engine::EngineOptions options;
    options.data_dir = device_dir_.path();
    options.seed = 7;
    engine = std::make_unique<engine::Engine>(options);
    client_ = std::make_unique<online::HttpBackend>(client_settings(), engine::make_curl_transport);
    recorder = std::make_unique<RecordingBackend>(*client_, traffic.lines);
    engine->set_backend(recorder.get());
    engine->register_scene(3, [this](engine::SceneBuilder& scene) { build_scene(scene); });
    // The main menu, where leaving the run goes; empty, since only the way there matters here.
    engine->register_scene(2, [this](engine::SceneBuilder&) { score = nullptr; });
  }

  // The client goes before the engine whose main-thread queue its answers use.
  void stop_engine() {
    if (!engine) return;
    engine->set_backend(nullptr);
    recorder.reset();
    client_.reset();
    engine.reset();
    score = nullptr;
  }

  online::HttpBackendSettings client_settings() const {
    online::HttpBackendSettings settings;
    settings.base_url = server_->base_url();
    return settings;
  }

  // Stops the server; requests made after this fail as unanswered.
  void stop_server() { server_.reset(); }

  platform::Preferences& prefs() { return engine->preferences(); }

  // Steps frames until `done` holds; false when the deadline passed first.
  bool step_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine->step(kFrame);
      std::this_thread::yield();
    }
    return true;
  }

  // Logs `client` in as `device`; the player's backend identifier.
  std::string login(platform::Backend& client, const std::string& device) {
    std::optional<std::string> id;
    bool answered = false;
    client.LoginWithCustomID(
        online::LoginRequest(online::kTitleId, device),
        [&](const wire::LoginResult& result) {
          id = result.play_fab_id;
          answered = true;
        },
        [&](const platform::BackendError& error) {
          ADD_FAILURE() << "login of " << device << ": " << error.Report;
          answered = true;
        });
    EXPECT_TRUE(step_until([&] { return answered; })) << "no answer to the login of " << device;
    return id.value_or("");
  }

  // Posts statistics as the player logged in on `client` and waits for the answer.
  void post(platform::Backend& client, std::vector<wire::StatisticUpdate> statistics) {
    bool answered = false;
    client.UpdatePlayerStatistics(
        online::StatisticsRequest(std::move(statistics)), [&](const auto&) { answered = true; },
        [&](const platform::BackendError& error) {
          ADD_FAILURE() << "seeding post: " << error.Report;
          answered = true;
        });
    EXPECT_TRUE(step_until([&] { return answered; })) << "no answer to a seeding post";
  }

  static std::vector<wire::StatisticUpdate> Totals(int total, const std::string& country) {
    std::vector<wire::StatisticUpdate> list{{"HighScore", total, std::nullopt}};
    if (!country.empty()) list.push_back({country, total, std::nullopt});
    return list;
  }

  // Another player, on a client of its own, with `total` as its global and country score.
  std::string seed_player(const std::string& device, int total, const std::string& country = kHomeCountry) {
    online::HttpBackend other(client_settings(), engine::make_curl_transport);
    const std::string id = login(other, device);
    post(other, Totals(total, country));
    return id;
  }

  // Logs the game's client in as the player and stores its identifier and country the way
  // the loading scene does.
  void join(const std::string& country = kHomeCountry) {
    player_id = login(*client_, "device-of-the-player");
    prefs().set_string(online::keys::kPlayFabId, player_id);
    prefs().set_string(online::keys::kCountry, country);
  }

  // The player's own statistics on the server.
  void seed_own(std::vector<wire::StatisticUpdate> statistics) { post(*client_, std::move(statistics)); }

  void set_table(int lowest, int middle, int highest, int total) {
    prefs().set_int(online::keys::kHighScore1, lowest);
    prefs().set_int(online::keys::kHighScore2, middle);
    prefs().set_int(online::keys::kHighScore3, highest);
    prefs().set_int(online::keys::kHighScore, total);
  }
  std::vector<int> table() {
    return {prefs().get_int(online::keys::kHighScore1), prefs().get_int(online::keys::kHighScore2),
            prefs().get_int(online::keys::kHighScore3)};
  }
  std::vector<std::string> shown_table() const {
    std::vector<std::string> shown;
    for (const auto* label : score->HighScores) shown.push_back(label->text);
    return shown;
  }

  // Loads the scene (Score starts its lookups) and waits until the lookups are over: the global
  // one answered, or one of them failed.
  void open_scene() {
    ASSERT_TRUE(engine->load_scene(3));
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(step_until([this] {
      const bool global_sent = !recorder->lookups.empty() && recorder->lookups.back() == "HighScore";
      return recorder->lookups_answered == static_cast<int>(recorder->lookups.size()) &&
             (global_sent || recorder->lookups_failed > 0);
    })) << "the lookups were not answered";
  }

  // Waits until every post sent so far has been answered.
  void wait_for_posts() {
    ASSERT_TRUE(step_until([this] {
      return recorder->posts_answered == static_cast<int>(recorder->posts.size());
    })) << "posts were not answered";
  }

  // A point as the deck gives it; the opening card first.
  void points(int count) {
    for (int i = 0; i < count; ++i) EventBroker::CallScoreSet(1);
  }

  // The player's statistics as the server holds them.
  Stats server_statistics() {
    Stats stats;
    bool answered = false;
    client_->GetPlayerProfile(
        online::OwnProfileWithStatistics(player_id),
        [&](const wire::GetPlayerProfileResult& result) {
          for (const auto& statistic :
               result.player_profile.statistics.value_or(std::vector<wire::StatisticValue>{})) {
            stats[statistic.name] = statistic.value;
          }
          answered = true;
        },
        [&](const platform::BackendError& error) {
          ADD_FAILURE() << "profile read: " << error.Report;
          answered = true;
        });
    EXPECT_TRUE(step_until([&] { return answered; }));
    return stats;
  }

  // The first rows of a leaderboard as (identifier, value).
  std::vector<std::pair<std::string, int>> board(const std::string& statistic) {
    std::vector<std::pair<std::string, int>> rows;
    bool answered = false;
    client_->GetLeaderboard(
        online::LeaderboardRequest(statistic),
        [&](const wire::LeaderboardResult& result) {
          for (const auto& entry : result.leaderboard) rows.emplace_back(entry.play_fab_id, entry.stat_value);
          answered = true;
        },
        [&](const platform::BackendError& error) {
          ADD_FAILURE() << "leaderboard read: " << error.Report;
          answered = true;
        });
    EXPECT_TRUE(step_until([&] { return answered; }));
    return rows;
  }

  bool logged(platform::LogLevel level, std::string_view text) const {
    return engine->log().contains(level, text);
  }
  int count_logged(std::string_view text) const {
    int count = 0;
    for (const auto& entry : engine->log().entries()) count += entry.text == text ? 1 : 0;
    return count;
  }

  // The celebrations made since the scene opened.
  std::vector<Celebration> celebrations() const {
    std::vector<Celebration> made;
    std::size_t text = 0;
    for (const std::string& effect : effects_made_) {
      Celebration one{effect, "", "", ""};
      if (text < text_effects_made_.size()) {
        const platform::Object* copy = text_effects_made_[text++];
        one.big = copy->child("Big")->get<platform::SpriteRenderer>()->sprite.name;
        one.small = copy->child("Small")->get<platform::SpriteRenderer>()->sprite.name;
        one.other = copy->child("Other")->get<platform::SpriteRenderer>()->sprite.name;
      }
      made.push_back(one);
    }
    return made;
  }

  scene_test::Traffic traffic;
  Problems problems;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<RecordingBackend> recorder;
  Score* score = nullptr;
  platform::Object* defeat_panel = nullptr;
  platform::Object* pause_panel = nullptr;
  platform::Object* panel_block = nullptr;
  std::string player_id;
  // Goals set on Score when the scene is built, before it goes live.
  Goals configured_goals;

 private:
  platform::Template effect(std::string name) {
    return [this, name](platform::Object& root) {
      root.set_name("Effect " + name);
      effects_made_.push_back(name);
    };
  }

  void build_scene(engine::SceneBuilder& scene) {
    effects_made_.clear();
    text_effects_made_.clear();
    platform::Object& root = scene.add_object("Score");
    score = &root.add<Score>();
    configured_goals.ApplyTo(*score);
    score->scoreEffectLOW = effect("low");
    score->scoreEffectMID = effect("mid");
    score->scoreEffectHIGH = effect("high");
    score->textEffect = [this](platform::Object& copy) {
      copy.set_name("TextEffect");
      auto& destroyer = copy.add<EffectDestroyer>();
      destroyer.delay = 1.0e6F;  // stays for the whole test
      for (const char* name : {"Big", "Small", "Other"}) {
        destroyer.texts.push_back(&copy.add_child(name).add<platform::SpriteRenderer>());
        destroyer.texts.back()->sprite = {"unset"};
      }
      text_effects_made_.push_back(&copy);
    };
    for (int i = 0; i < 14; ++i) score->textSpritesEnglishBase.push_back({"caption/" + std::to_string(i)});
    for (std::size_t i = 0; i < score->HighScores.size(); ++i) {
      score->HighScores[i] = &root.add_child("HighScores" + std::to_string(i)).add<platform::Label>();
    }
    score->scoreText = &root.add_child("ScoreText").add<platform::Label>();
    platform::Object& shield = root.add_child("Shield");
    score->ShieldAnimation = &shield.add<platform::AnimationPlayer>();
    score->ShieldAnimation->clips = {{"AddShield", 0.6F, false, {}}, {"SubtractShield", 0.6F, false, {}}};
    score->jokerShieldText = &shield.add_child("ShieldCount").add<platform::Label>();
    score->negatveJoker = &root.add_child("MinusOne").add<platform::AnimationPlayer>();
    score->negatveJoker->clips = {{"-1Joker", 0.8F, false, {}}};
    defeat_panel = &scene.add_object("DefeatPanel");
    defeat_panel->set_active(false);
    score->defeatPanel = defeat_panel;
    pause_panel = &scene.add_object("PausePanel");
    pause_panel->set_active(false);
    score->PausePanel = pause_panel;
    panel_block = &scene.add_object("PanelBlock");
    panel_block->set_active(false);
    score->panelblock = panel_block;
  }

  online_test::TempDir server_dir_;
  online_test::TempDir device_dir_;
  std::unique_ptr<nextcard_app::EmbeddedBackend> server_;
  std::unique_ptr<online::HttpBackend> client_;
  std::vector<std::string> effects_made_;
  std::vector<const platform::Object*> text_effects_made_;
};

}  // namespace score_test
