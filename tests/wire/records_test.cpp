/*
 * Holds the request and result records to their JSON form. Round trips show that encode and
 * decode_text agree with each other, but both could share a wrong key, so other tests compare
 * against literal JSON. Hand-written bodies then cover decoding alone: absent, null, unknown and
 * wrong fields. A failed decode yields a FieldError whose field is the path to the offending
 * value, such as Statistics[1].Value, or "body" when the text as a whole is not a usable JSON
 * object.
 */
#include "wire/records.hpp"

#include <gtest/gtest.h>

#include "wire/json_fields.hpp"

namespace wire {
namespace {

using nlohmann::json;

// A failed decode is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value, and a default T is returned so the caller can go on. For a default-constructed input that
// fallback equals the original, so the check in here is then the only one that fails. T must be
// default-constructible.
template <class T>
T round_trip(const T& value) {
  std::string text = dump_json(encode(value));
  Parsed<T> back = decode_text<T>(text);
  EXPECT_TRUE(back.ok()) << text << " -> "
                         << (back.ok() ? "" : back.error().field + " " + back.error().message);
  return back.ok() ? back.value() : T{};
}

// Each location leaves out a different optional part, so a decoder that shifts or fills in absent
// values is caught. Non-ASCII names and a negative value go along. The same profile is used alone
// and nested in a leaderboard row.
PlayerProfile full_profile() {
  PlayerProfile profile;
  profile.player_id = "0123456789ABCDEF";
  profile.title_id = "NXC01";
  profile.display_name = "Zoë Österreich";
  profile.locations = std::vector<Location>{{"DE", "EU", std::nullopt}, {"CI", std::nullopt, "Abidjan"}};
  profile.statistics = std::vector<StatisticValue>{{"HighScore", 42, 0}, {"Côte d'Ivoire", -7, 3}};
  return profile;
}

TEST(WireRecords, EveryRecordSurvivesItsJsonRoundTrip) {
  LoginWithCustomIDRequest login{"NXC01", "device-1", true};
  EXPECT_EQ(round_trip(login), login);

  LoginResult result{"0123456789ABCDEF", "ticket", true, "2024-05-01T10:00:00.000Z",
                     EntityTokenResponse{
                         "entity", "2024-05-02T10:00:00.000Z", {"0123456789ABCDEF", "title_player_account"}}};
  EXPECT_EQ(round_trip(result), result);

  GetPlayerProfileRequest profile_request{"0123456789ABCDEF", {true, false, true, {"ShowAvatarUrl"}}};
  EXPECT_EQ(round_trip(profile_request), profile_request);
  EXPECT_EQ(round_trip(GetPlayerProfileResult{full_profile()}), GetPlayerProfileResult{full_profile()});

  EXPECT_EQ(round_trip(UpdateUserTitleDisplayNameRequest{"Anna"}), UpdateUserTitleDisplayNameRequest{"Anna"});
  EXPECT_EQ(round_trip(UpdateUserTitleDisplayNameResult{"Anna"}), UpdateUserTitleDisplayNameResult{"Anna"});

  // The two values are the 32-bit limits. The lower one is written as a subtraction because
  // 2147483648 on its own does not fit a 32-bit int. The versions, nullopt and 0u, must stay
  // distinct: absent is not zero.
  UpdatePlayerStatisticsRequest stats{
      {{"HighScore", 2147483647, std::nullopt}, {"Germany", -2147483647 - 1, 0u}}};
  EXPECT_EQ(round_trip(stats), stats);
  // A record without fields must still encode to an empty object, whereas a default-constructed
  // json value would be null.
  EXPECT_EQ(encode(UpdatePlayerStatisticsResult{}), json::object());

  GetLeaderboardRequest board{"HighScore", 5, 100, ProfileConstraints{true, true, true, {}}};
  EXPECT_EQ(round_trip(board), board);
  GetLeaderboardAroundPlayerRequest around{std::nullopt, "Côte d'Ivoire", 21, std::nullopt};
  EXPECT_EQ(round_trip(around), around);

  // The second row has neither name nor profile, so optional parts are checked row by row within
  // one list.
  LeaderboardResult rows{{{"0123456789ABCDEF", "Anna", 10, 0, full_profile()},
                          {"FEDCBA9876543210", std::nullopt, 9, 1, std::nullopt}},
                         0};
  EXPECT_EQ(round_trip(rows), rows);

  GetAccountInfoResult account{
      {"0123456789ABCDEF",
       "2024-05-01T10:00:00.000Z",
       CustomIdInfo{},
       {"Anna", "2024-05-01T10:00:00.000Z", "2024-05-01T10:00:00.000Z", std::nullopt}}};
  EXPECT_EQ(round_trip(account), account);
  EXPECT_EQ(round_trip(GetAccountInfoRequest{}), GetAccountInfoRequest{});
}

TEST(WireRecords, FieldsCarryTheWireNames) {
  json login = encode(LoginWithCustomIDRequest{"NXC01", "id", true});
  EXPECT_EQ(login, json::parse(R"({"TitleId":"NXC01","CustomId":"id","CreateAccount":true})"));

  // The same player id appears as PlayFabId in the row but as PlayerId in the nested profile. The
  // three nullopt members leave no key behind, not even a null.
  json entry = encode(LeaderboardEntry{
      "A", "Anna", 3, 0, PlayerProfile{"A", "NXC01", std::nullopt, std::nullopt, std::nullopt}});
  EXPECT_EQ(entry, json::parse(R"({"PlayFabId":"A","DisplayName":"Anna","StatValue":3,"Position":0,
                                   "Profile":{"PlayerId":"A","TitleId":"NXC01"}})"));

  // A list the caller did not ask for is absent, not empty.
  json profile = encode(PlayerProfile{"A", "NXC01", "Anna", std::vector<Location>{}, std::nullopt});
  EXPECT_TRUE(profile.contains("Locations"));
  EXPECT_FALSE(profile.contains("Statistics"));
}

TEST(WireRecords, AbsentAndNullFieldsTakeTheirDefaults) {
  // An explicit null counts as absent: MaxResultsCount ends up empty just as the missing
  // ProfileConstraints does, while the missing StartPosition becomes 0.
  auto board = decode_text<GetLeaderboardRequest>(R"({"StatisticName":"HighScore","MaxResultsCount":null})");
  ASSERT_TRUE(board.ok());
  EXPECT_EQ(board->start_position, 0);
  EXPECT_FALSE(board->max_results_count.has_value());
  EXPECT_FALSE(board->profile_constraints.has_value());

  auto profile = decode_text<GetPlayerProfileRequest>("{}");
  ASSERT_TRUE(profile.ok());
  EXPECT_FALSE(profile->play_fab_id.has_value());
  // In this request the constraints are a plain member, not an optional as in the leaderboard
  // request, so their absence yields a default value.
  EXPECT_EQ(profile->profile_constraints, ProfileConstraints{});

  // Unknown fields are ignored.
  auto login =
      decode_text<LoginWithCustomIDRequest>(R"({"TitleId":"NXC01","InfoRequestParameters":{"x":1}})");
  // The body has no CustomId either, so of the two names only TitleId is required when decoding.
  ASSERT_TRUE(login.ok());
  EXPECT_FALSE(login->create_account);
}

// One rejected body. The field is both the expected error path and the key by which the test picks
// the request type to decode.
struct BadInput {
  const char* name;  // the case's test name
  const char* text;
  const char* field;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadInput. Without it, failures would print the struct's raw bytes.
void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

class RequestDecodeFailure : public testing::TestWithParam<BadInput> {};

TEST_P(RequestDecodeFailure, NamesTheWrongField) {
  const BadInput& bad = GetParam();
  // Every request type names the same path for the shared cases; each case picks its type by field.
  std::string field = bad.field;
  // Declared outside the branches because each one has its own Parsed type, which ends with the
  // branch.
  FieldError error;
  // rfind with position 0 is a prefix test, so Statistics[1].Value lands here. StatisticName does
  // not, as it differs at the tenth letter, and goes to the leaderboard request along with "body".
  // A new case whose field starts otherwise is decoded as a leaderboard request too.
  if (field.rfind("Statistics", 0) == 0) {
    auto parsed = decode_text<UpdatePlayerStatisticsRequest>(bad.text);
    ASSERT_FALSE(parsed.ok());
    error = parsed.error();
  } else if (field.rfind("TitleId", 0) == 0 || field.rfind("CustomId", 0) == 0 ||
             field.rfind("CreateAccount", 0) == 0) {
    auto parsed = decode_text<LoginWithCustomIDRequest>(bad.text);
    ASSERT_FALSE(parsed.ok());
    error = parsed.error();
  } else {
    auto parsed = decode_text<GetLeaderboardRequest>(bad.text);
    ASSERT_FALSE(parsed.ok());
    error = parsed.error();
  }
  EXPECT_EQ(error.field, bad.field) << bad.text;
  // Only the path is pinned; the wording of the message may change freely.
  EXPECT_FALSE(error.message.empty());
}

// Numeric cases sit just past a limit: 2147483648 and -2147483649 are one step outside int32, and
// 4294967296 would turn into 0 if cut to 32 bits. List indexes in paths count from zero, so the
// second statistic is Statistics[1]. The names become test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestDecodeFailure,
    testing::Values(
        BadInput{"TruncatedObject", R"({"StatisticName":"HighScore",)", "body"},
        BadInput{"TopLevelList", R"([1,2])", "body"}, BadInput{"EmptyBody", "", "body"},
        BadInput{"MissingStatisticName", R"({"MaxResultsCount":10})", "StatisticName"},
        BadInput{"NumericStatisticName", R"({"StatisticName":7})", "StatisticName"},
        BadInput{"StartPositionAsText", R"({"StatisticName":"HighScore","StartPosition":"0"})",
                 "StartPosition"},
        BadInput{"FractionalMaxResultsCount", R"({"StatisticName":"HighScore","MaxResultsCount":1.5})",
                 "MaxResultsCount"},
        BadInput{"MaxResultsCountBeyond32Bits",
                 R"({"StatisticName":"HighScore","MaxResultsCount":4294967296})", "MaxResultsCount"},
        BadInput{"ProfileConstraintsAsList", R"({"StatisticName":"HighScore","ProfileConstraints":[]})",
                 "ProfileConstraints"},
        BadInput{"ShowLocationsAsNumber",
                 R"({"StatisticName":"HighScore","ProfileConstraints":{"ShowLocations":1}})",
                 "ProfileConstraints.ShowLocations"},
        BadInput{"MissingTitleId", R"({"CustomId":"x"})", "TitleId"},
        BadInput{"NumericCustomId", R"({"TitleId":"NXC01","CustomId":12})", "CustomId"},
        BadInput{"CreateAccountAsText", R"({"TitleId":"NXC01","CreateAccount":"yes"})", "CreateAccount"},
        BadInput{"MissingStatistics", R"({})", "Statistics"},
        BadInput{"StatisticsAsObject", R"({"Statistics":{}})", "Statistics"},
        BadInput{"SecondStatisticWithoutValue",
                 R"({"Statistics":[{"StatisticName":"A","Value":1},{"StatisticName":"B"}]})",
                 "Statistics[1].Value"},
        BadInput{"ValueAboveInt32", R"({"Statistics":[{"StatisticName":"A","Value":2147483648}]})",
                 "Statistics[0].Value"},
        BadInput{"ValueBelowInt32", R"({"Statistics":[{"StatisticName":"A","Value":-2147483649}]})",
                 "Statistics[0].Value"},
        BadInput{"StatisticWithoutName", R"({"Statistics":[{"Value":1}]})", "Statistics[0].StatisticName"},
        BadInput{"NegativeVersion", R"({"Statistics":[{"StatisticName":"A","Value":1,"Version":-1}]})",
                 "Statistics[0].Version"},
        BadInput{"StatisticAsText", R"({"Statistics":["HighScore"]})", "Statistics[0]"}),
    [](const testing::TestParamInfo<BadInput>& test) { return std::string(test.param.name); });

TEST(WireRecords, DeeplyNestedInputIsRejectedWithoutCrashing) {
  // A reader that recursed once per bracket would need 20000 nested calls here. The brackets are
  // never closed, so the text is invalid JSON in any case and the error names the whole body.
  std::string text(20000, '[');
  auto parsed = decode_text<GetLeaderboardRequest>(text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().field, "body");
}

TEST(WireRecords, InvalidUtf8IsNoJson) {
  // An ordinary literal is needed, since a raw one would keep \xff as four characters. The bad
  // bytes sit inside DisplayName, yet the error names "body", because the text fails as JSON
  // before any field is looked at.
  auto parsed = decode_text<UpdateUserTitleDisplayNameRequest>("{\"DisplayName\":\"\xff\xfe\"}");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().field, "body");
}

}  // namespace
}  // namespace wire
