// The request forms of the operations the game sends: each builder's wire form against the
// operations table, with the stored player read when the request is built.
#include "online/requests.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.hpp"
#include "online/preference_keys.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"
#include "wire/records.hpp"

namespace online_test {
namespace {

using nlohmann::json;

// The request is kept as a function and not as a finished value, because several builders read the
// stored player and the table is set up before any test has stored one.
struct Form {
  const char* name;
  std::function<json()> build;
  const char* expected;
};

// The two ids show where a builder gets its player: "LOGIN-ID" is passed in, while "STORED-ID" can
// come only from the preferences. The profile after naming expects no PlayFabId key at all, and
// the three calls for the places around a player differ in their count: 3, 10 and 21.
const Form kForms[] = {
    {"login", [] { return wire::encode(online::LoginRequest("NXC01", "device-42")); },
     R"({"TitleId":"NXC01","CustomId":"device-42","CreateAccount":true})"},
    {"returning player's profile", [] { return wire::encode(online::OwnProfileWithStatistics("LOGIN-ID")); },
     R"({"PlayFabId":"LOGIN-ID","ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":true}})"},
    {"profile after naming", [] { return wire::encode(online::OwnProfileAfterNaming()); },
     R"({"ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":false}})"},
    {"stored player's profile", [] { return wire::encode(online::StoredPlayerProfile()); },
     R"({"PlayFabId":"STORED-ID","ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":false}})"},
    {"display name", [] { return wire::encode(online::DisplayNameRequest("Lucky Ace")); },
     R"({"DisplayName":"Lucky Ace"})"},
    {"statistics",
     [] {
       // The third member of each entry is left empty, and the expected JSON has no key for it.
       return wire::encode(online::StatisticsRequest({{"HighScore", 12, {}}, {"Chile", 12, {}}}));
     },
     R"({"Statistics":[{"StatisticName":"HighScore","Value":12},{"StatisticName":"Chile","Value":12}]})"},
    {"top board", [] { return wire::encode(online::LeaderboardRequest("Antigua and Barbuda")); },
     R"({"StatisticName":"Antigua and Barbuda","StartPosition":0,"MaxResultsCount":100,
         "ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":true}})"},
    {"menu rank",
     [] { return wire::encode(online::AroundPlayerRequest("HighScore", online::kMenuRankCount)); },
     R"({"PlayFabId":"STORED-ID","StatisticName":"HighScore","MaxResultsCount":3,
         "ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":true}})"},
    {"board around",
     [] { return wire::encode(online::AroundPlayerRequest("Chile", online::kBoardAroundCount)); },
     R"({"PlayFabId":"STORED-ID","StatisticName":"Chile","MaxResultsCount":10,
         "ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":true}})"},
    {"score goals",
     [] { return wire::encode(online::AroundPlayerRequest("", online::kScoreGoalsAroundCount)); },
     R"({"PlayFabId":"STORED-ID","StatisticName":"","MaxResultsCount":21,
         "ProfileConstraints":{"ShowDisplayName":true,"ShowLocations":true,"ShowStatistics":true}})"},
    {"account info", [] { return wire::encode(online::AccountInfoRequest()); },
     R"({"PlayFabId":"STORED-ID"})"},
};

TEST(RequestsTest, EveryFormSetsExactlyTheFieldsOfTheOperationsTable) {
  engine::Engine engine;
  // Has to be stored before the loop, since the builders read it when build() is called.
  platform::preferences().set_string(online::keys::kPlayFabId, "STORED-ID");
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    // Both sides are JSON values, so key order and line breaks in the table do not matter. An
    // extra or missing key does fail, so a field that is not set must be absent and not sent as
    // null.
    EXPECT_EQ(form.build(), json::parse(form.expected));
  }
}

TEST(RequestsTest, TheStoredPlayerIsReadWhenTheRequestIsBuilt) {
  engine::Engine engine;
  platform::preferences().set_string(online::keys::kPlayFabId, "FIRST");
  // Built while "FIRST" is stored and checked after the change, to show that a finished request
  // keeps its own id.
  const wire::GetAccountInfoRequest before = online::AccountInfoRequest();
  platform::preferences().set_string(online::keys::kPlayFabId, "SECOND");
  EXPECT_EQ(before.play_fab_id, "FIRST");
  // The builders called from here on must all see "SECOND", so none of them may remember an id
  // from an earlier call.
  EXPECT_EQ(online::AccountInfoRequest().play_fab_id, "SECOND");
  EXPECT_EQ(online::AroundPlayerRequest("HighScore", 3).play_fab_id, "SECOND");
  EXPECT_EQ(online::StoredPlayerProfile().play_fab_id, "SECOND");
}

}  // namespace
}  // namespace online_test
