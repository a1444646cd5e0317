/*
 * Converts records to and from JSON. Decoding enters at decode or decode_text, picks a read
 * overload by record type, and descends into nested records through the object and list templates,
 * which extend the path so that an inner error names its full position. Each record gets its own
 * FieldReader; an error found inside is handed to the enclosing reader, level by level, until
 * decode returns it in place of the value. Encoding runs the other way through the encode
 * overloads and leaves out optionals that are empty. Key names are spelled separately in read and
 * encode, so renaming a key means changing both.
 */
#include "wire/records.hpp"

#include "wire/json_fields.hpp"

namespace wire {
namespace {

using nlohmann::json;

// Declared up front: the templates below reach each other's readers.
std::optional<FieldError> read(const json& j, const std::string& path, ProfileConstraints& out);
// The order matters to the compiler: a template's call to read is matched against overloads
// declared before the template, and argument-dependent lookup searches wire but not the unnamed
// namespace inside it. A new nested record therefore needs its declaration here, ahead of object
// and list.
std::optional<FieldError> read(const json& j, const std::string& path, Location& out);
std::optional<FieldError> read(const json& j, const std::string& path, StatisticValue& out);
std::optional<FieldError> read(const json& j, const std::string& path, StatisticUpdate& out);
std::optional<FieldError> read(const json& j, const std::string& path, EntityKey& out);
std::optional<FieldError> read(const json& j, const std::string& path, PlayerProfile& out);
std::optional<FieldError> read(const json& j, const std::string& path, EntityTokenResponse& out);
std::optional<FieldError> read(const json& j, const std::string& path, LeaderboardEntry& out);
std::optional<FieldError> read(const json& j, const std::string& path, CustomIdInfo& out);
std::optional<FieldError> read(const json& j, const std::string& path, TitleInfo& out);
std::optional<FieldError> read(const json& j, const std::string& path, AccountInfo& out);
std::optional<FieldError> read(const json& j, const std::string& path, LoginWithCustomIDRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path, LoginResult& out);
std::optional<FieldError> read(const json& j, const std::string& path, GetPlayerProfileRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path, GetPlayerProfileResult& out);
std::optional<FieldError> read(const json& j, const std::string& path,
                               UpdateUserTitleDisplayNameRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path, UpdateUserTitleDisplayNameResult& out);
std::optional<FieldError> read(const json& j, const std::string& path, UpdatePlayerStatisticsRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path, UpdatePlayerStatisticsResult& out);
std::optional<FieldError> read(const json& j, const std::string& path, GetLeaderboardRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path,
                               GetLeaderboardAroundPlayerRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path, LeaderboardResult& out);
std::optional<FieldError> read(const json& j, const std::string& path, GetAccountInfoRequest& out);
std::optional<FieldError> read(const json& j, const std::string& path, GetAccountInfoResult& out);

// Each reader fills `out` from the object at `path`, answering the first wrong field.
std::optional<FieldError> read(const json& j, const std::string& path, ProfileConstraints& out) {
  FieldReader r(j, path);
  // Checked before the loop because items() also accepts a value that is not an object: a bare
  // number would be visited as one entry with an empty key.
  if (!r.ok()) return r.error();
  // Walks the keys that are present instead of asking for known ones, so that names without a
  // member of their own can be kept too. With the library's default object type the keys come in
  // sorted order, so of two wrong entries "B" and "A", "A" is the one reported.
  for (const auto& [key, value] : j.items()) {
    // A null counts as not given: the matching flag keeps the value it had in out.
    if (value.is_null()) continue;
    // This test also covers keys the code does not know, so an unknown name holding a number fails
    // the whole record. It has to come before get<bool>(), which throws on any other type.
    if (!value.is_boolean()) {
      r.fail(key, "must be true or false");
      break;
    }
    bool shown = value.get<bool>();
    if (key == "ShowDisplayName") {
      out.show_display_name = shown;
    } else if (key == "ShowLocations") {
      out.show_locations = shown;
    } else if (key == "ShowStatistics") {
      out.show_statistics = shown;
    } else if (shown) {
      // Unknown names are remembered only when true. From {"ShowLocations": true, "ShowX": true,
      // "ShowY": false}, other_shown receives "ShowX" alone, and ShowY is dropped. The list is
      // appended to and not cleared first, so out must start out fresh or names pile up.
      out.other_shown.push_back(key);
    }
  }
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, Location& out) {
  FieldReader r(j, path);
  r.string("CountryCode", out.country_code, false);
  r.optional_string("ContinentCode", out.continent_code);
  r.optional_string("City", out.city);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, StatisticValue& out) {
  FieldReader r(j, path);
  r.string("Name", out.name, true);
  r.int32("Value", out.value, true);
  r.uint32("Version", out.version, false);
  return r.error();
}

// The optional Version keeps "no version given" apart from version 0, and encode leaves the key
// out in the first case. StatisticValue has a plain version instead, which encode writes every
// time.
std::optional<FieldError> read(const json& j, const std::string& path, StatisticUpdate& out) {
  FieldReader r(j, path);
  r.string("StatisticName", out.statistic_name, true);
  r.int32("Value", out.value, true);
  r.optional_uint32("Version", out.version);
  return r.error();
}

// Read only as part of EntityTokenResponse. It has no encode overload here; encode(LoginResult)
// writes its two keys inline.
std::optional<FieldError> read(const json& j, const std::string& path, EntityKey& out) {
  FieldReader r(j, path);
  r.string("Id", out.id, true);
  r.string("Type", out.type, false);
  return r.error();
}

// A nested object field; required ones fail when absent.
template <class T>
void object(FieldReader& r, std::string_view name, T& out, bool required) {
  // An error already recorded ends the work here, so a later nested field cannot replace the
  // earlier one.
  if (!r.ok()) return;
  const json* value = r.field(name);
  // Without a value and without being required, out stays as the caller initialised it.
  if (value == nullptr) {
    if (required) r.fail(name, "is required");
    return;
  }
  // The nested reader gets the extended path and builds its own FieldReader; its error is then
  // copied into r, since the enclosing read reports only what r holds.
  if (auto error = read(*value, r.path_of(name), out)) r.fail(*error);
}

// Fills a temporary and moves it into out only after a clean read, so out is never left holding a
// half-read record. An absent field leaves out untouched. Passing true to object means that a
// field has() reports but field() cannot supply becomes an error and not a default record.
template <class T>
void optional_object(FieldReader& r, std::string_view name, std::optional<T>& out) {
  if (!r.ok() || !r.has(name)) return;
  T value{};
  object(r, name, value, true);
  if (r.ok()) out = std::move(value);
}

// Reads a JSON array item by item and stops at the first bad one. Required means the key must be
// there, not that the list has entries: [] is accepted and gives an empty vector.
template <class T>
void list(FieldReader& r, std::string_view name, std::vector<T>& out, bool required) {
  if (!r.ok()) return;
  const json* value = r.field(name);
  if (value == nullptr) {
    if (required) r.fail(name, "is required");
    return;
  }
  if (!value->is_array()) return r.fail(name, "must be a list");
  std::string path = r.path_of(name);
  // Drops whatever the caller's vector held, so the result mirrors the JSON array alone.
  out.clear();
  out.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    // A fresh item each round keeps a field missing from one element from inheriting the previous
    // element's value.
    T item{};
    // Indexes count from zero. If the second of three items is wrong, the error carries index 1
    // and out is left holding just the first item; decode then discards the whole record.
    if (auto error = read((*value)[i], element_path(path, i), item)) return r.fail(*error);
    out.push_back(std::move(item));
  }
}

// Keeps an absent list apart from an empty one: no "Locations" key leaves the optional empty,
// while "Locations": [] sets it to an empty vector, and encode reproduces that difference.
template <class T>
void optional_list(FieldReader& r, std::string_view name, std::optional<std::vector<T>>& out) {
  if (!r.ok() || !r.has(name)) return;
  std::vector<T> items;
  list(r, name, items, true);
  if (r.ok()) out = std::move(items);
}

std::optional<FieldError> read(const json& j, const std::string& path, PlayerProfile& out) {
  FieldReader r(j, path);
  r.string("PlayerId", out.player_id, false);
  r.string("TitleId", out.title_id, false);
  r.optional_string("DisplayName", out.display_name);
  optional_list(r, "Locations", out.locations);
  optional_list(r, "Statistics", out.statistics);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, EntityTokenResponse& out) {
  FieldReader r(j, path);
  r.string("EntityToken", out.entity_token, false);
  r.string("TokenExpiration", out.token_expiration, false);
  object(r, "Entity", out.entity, false);
  return r.error();
}

// A leaderboard row can carry a whole PlayerProfile, so reading one may descend through Profile
// into its Locations and Statistics lists.
std::optional<FieldError> read(const json& j, const std::string& path, LeaderboardEntry& out) {
  FieldReader r(j, path);
  r.string("PlayFabId", out.play_fab_id, true);
  r.optional_string("DisplayName", out.display_name);
  r.int32("StatValue", out.stat_value, true);
  r.int32("Position", out.position, true);
  optional_object(r, "Profile", out.profile);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, CustomIdInfo& out) {
  FieldReader r(j, path);
  r.optional_string("CustomId", out.custom_id);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, TitleInfo& out) {
  FieldReader r(j, path);
  r.optional_string("DisplayName", out.display_name);
  r.string("Created", out.created, false);
  r.optional_string("FirstLogin", out.first_login);
  r.optional_string("LastLogin", out.last_login);
  return r.error();
}

// The two nested records differ when absent: CustomIdInfo leaves an empty optional that encode
// omits, while TitleInfo leaves a default record that encode still writes out.
std::optional<FieldError> read(const json& j, const std::string& path, AccountInfo& out) {
  FieldReader r(j, path);
  r.string("PlayFabId", out.play_fab_id, true);
  r.string("Created", out.created, false);
  optional_object(r, "CustomIdInfo", out.custom_id_info);
  object(r, "TitleInfo", out.title_info, false);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, LoginWithCustomIDRequest& out) {
  FieldReader r(j, path);
  r.string("TitleId", out.title_id, true);
  r.string("CustomId", out.custom_id, false);
  r.boolean("CreateAccount", out.create_account);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, LoginResult& out) {
  FieldReader r(j, path);
  r.string("PlayFabId", out.play_fab_id, true);
  r.string("SessionTicket", out.session_ticket, true);
  r.boolean("NewlyCreated", out.newly_created);
  r.optional_string("LastLoginTime", out.last_login_time);
  optional_object(r, "EntityToken", out.entity_token);
  return r.error();
}

// The constraints are a plain member here, so a missing key keeps the defaults. The leaderboard
// requests hold them as an optional and can tell that none were sent.
std::optional<FieldError> read(const json& j, const std::string& path, GetPlayerProfileRequest& out) {
  FieldReader r(j, path);
  r.optional_string("PlayFabId", out.play_fab_id);
  object(r, "ProfileConstraints", out.profile_constraints, false);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, GetPlayerProfileResult& out) {
  FieldReader r(j, path);
  object(r, "PlayerProfile", out.player_profile, true);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path,
                               UpdateUserTitleDisplayNameRequest& out) {
  FieldReader r(j, path);
  r.string("DisplayName", out.display_name, true);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path,
                               UpdateUserTitleDisplayNameResult& out) {
  FieldReader r(j, path);
  r.string("DisplayName", out.display_name, false);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, UpdatePlayerStatisticsRequest& out) {
  FieldReader r(j, path);
  list(r, "Statistics", out.statistics, true);
  return r.error();
}

// There are no fields to fill, so the only error that can come back is one the FieldReader records
// on construction.
std::optional<FieldError> read(const json& j, const std::string& path, UpdatePlayerStatisticsResult&) {
  FieldReader r(j, path);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, GetLeaderboardRequest& out) {
  FieldReader r(j, path);
  r.string("StatisticName", out.statistic_name, true);
  r.int32("StartPosition", out.start_position, false);
  r.optional_int32("MaxResultsCount", out.max_results_count);
  optional_object(r, "ProfileConstraints", out.profile_constraints);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path,
                               GetLeaderboardAroundPlayerRequest& out) {
  FieldReader r(j, path);
  r.optional_string("PlayFabId", out.play_fab_id);
  r.string("StatisticName", out.statistic_name, true);
  r.optional_int32("MaxResultsCount", out.max_results_count);
  optional_object(r, "ProfileConstraints", out.profile_constraints);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, LeaderboardResult& out) {
  FieldReader r(j, path);
  list(r, "Leaderboard", out.leaderboard, true);
  r.uint32("Version", out.version, false);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, GetAccountInfoRequest& out) {
  FieldReader r(j, path);
  r.optional_string("PlayFabId", out.play_fab_id);
  return r.error();
}

std::optional<FieldError> read(const json& j, const std::string& path, GetAccountInfoResult& out) {
  FieldReader r(j, path);
  object(r, "AccountInfo", out.account_info, true);
  return r.error();
}

// Starts from an explicit array because a default json value is null; an empty vector must come
// out as [], which list accepts, and not as null.
template <class T>
json encode_list(const std::vector<T>& items) {
  json list = json::array();
  for (const T& item : items) list.push_back(encode(item));
  return list;
}

// An empty optional adds no key at all, not a null. A string that is present but empty is still
// written.
void put(json& j, const char* name, const std::optional<std::string>& value) {
  if (value) j[name] = *value;
}

}  // namespace

json encode(const ProfileConstraints& value) {
  json j = {{"ShowDisplayName", value.show_display_name},
            {"ShowLocations", value.show_locations},
            {"ShowStatistics", value.show_statistics}};
  // Puts back the names that read kept, each as true. They are written last, so an entry repeating
  // one of the three fixed names would overwrite that flag with true; read never stores those
  // names here.
  for (const std::string& other : value.other_shown) j[other] = true;
  return j;
}

json encode(const Location& value) {
  json j = {{"CountryCode", value.country_code}};
  put(j, "ContinentCode", value.continent_code);
  put(j, "City", value.city);
  return j;
}

json encode(const StatisticValue& value) {
  return {{"Name", value.name}, {"Value", value.value}, {"Version", value.version}};
}

json encode(const PlayerProfile& value) {
  json j = {{"PlayerId", value.player_id}, {"TitleId", value.title_id}};
  put(j, "DisplayName", value.display_name);
  if (value.locations) j["Locations"] = encode_list(*value.locations);
  if (value.statistics) j["Statistics"] = encode_list(*value.statistics);
  return j;
}

json encode(const LoginWithCustomIDRequest& value) {
  return {
      {"TitleId", value.title_id}, {"CustomId", value.custom_id}, {"CreateAccount", value.create_account}};
}

json encode(const LoginResult& value) {
  json j = {{"PlayFabId", value.play_fab_id},
            {"SessionTicket", value.session_ticket},
            {"NewlyCreated", value.newly_created}};
  put(j, "LastLoginTime", value.last_login_time);
  if (value.entity_token) {
    const EntityTokenResponse& token = *value.entity_token;
    // The nesting of braces decides the shape: a list made up of pairs that start with a string
    // becomes an object, so Entity turns into an object with Id and Type.
    j["EntityToken"] = {{"EntityToken", token.entity_token},
                        {"TokenExpiration", token.token_expiration},
                        {"Entity", {{"Id", token.entity.id}, {"Type", token.entity.type}}}};
  }
  return j;
}

json encode(const GetPlayerProfileRequest& value) {
  json j = {{"ProfileConstraints", encode(value.profile_constraints)}};
  put(j, "PlayFabId", value.play_fab_id);
  return j;
}

// Both pairs of braces are needed. With a single pair the library would build a two-element array
// of the name and the profile instead of an object with one key.
json encode(const GetPlayerProfileResult& value) { return {{"PlayerProfile", encode(value.player_profile)}}; }

json encode(const UpdateUserTitleDisplayNameRequest& value) { return {{"DisplayName", value.display_name}}; }

json encode(const UpdateUserTitleDisplayNameResult& value) { return {{"DisplayName", value.display_name}}; }

json encode(const StatisticUpdate& value) {
  json j = {{"StatisticName", value.statistic_name}, {"Value", value.value}};
  if (value.version) j["Version"] = *value.version;
  return j;
}

json encode(const UpdatePlayerStatisticsRequest& value) {
  return {{"Statistics", encode_list(value.statistics)}};
}

// An explicit object gives {}; a default json value would be sent as null.
json encode(const UpdatePlayerStatisticsResult&) { return json::object(); }

json encode(const GetLeaderboardRequest& value) {
  json j = {{"StatisticName", value.statistic_name}, {"StartPosition", value.start_position}};
  if (value.max_results_count) j["MaxResultsCount"] = *value.max_results_count;
  if (value.profile_constraints) j["ProfileConstraints"] = encode(*value.profile_constraints);
  return j;
}

json encode(const GetLeaderboardAroundPlayerRequest& value) {
  json j = {{"StatisticName", value.statistic_name}};
  put(j, "PlayFabId", value.play_fab_id);
  if (value.max_results_count) j["MaxResultsCount"] = *value.max_results_count;
  if (value.profile_constraints) j["ProfileConstraints"] = encode(*value.profile_constraints);
  return j;
}

json encode(const LeaderboardEntry& value) {
  json j = {{"PlayFabId", value.play_fab_id}, {"StatValue", value.stat_value}, {"Position", value.position}};
  put(j, "DisplayName", value.display_name);
  if (value.profile) j["Profile"] = encode(*value.profile);
  return j;
}

json encode(const LeaderboardResult& value) {
  return {{"Leaderboard", encode_list(value.leaderboard)}, {"Version", value.version}};
}

json encode(const GetAccountInfoRequest& value) {
  // With no PlayFabId nothing is added below, so starting from an object is what makes the result
  // {} and not null.
  json j = json::object();
  put(j, "PlayFabId", value.play_fab_id);
  return j;
}

json encode(const AccountInfo& value) {
  // TitleInfo and CustomIdInfo have no encode overloads here, so their keys are written in this
  // function and must match their readers above.
  json title = {{"Created", value.title_info.created}};
  put(title, "DisplayName", value.title_info.display_name);
  put(title, "FirstLogin", value.title_info.first_login);
  put(title, "LastLogin", value.title_info.last_login);
  json j = {{"PlayFabId", value.play_fab_id}, {"Created", value.created}, {"TitleInfo", title}};
  if (value.custom_id_info) {
    // A CustomIdInfo that is set but has no CustomId becomes {}, which reads back as set and not
    // as absent.
    json custom = json::object();
    put(custom, "CustomId", value.custom_id_info->custom_id);
    j["CustomIdInfo"] = custom;
  }
  return j;
}

json encode(const GetAccountInfoResult& value) { return {{"AccountInfo", encode(value.account_info)}}; }

// Reads into a value-initialised record, with the empty path marking the root. On failure the
// partly filled record is dropped and only the error is returned.
template <class T>
Parsed<T> decode(const json& j) {
  T value{};
  if (auto error = read(j, "", value)) return *error;
  return value;
}

// Text that does not parse returns the parser's error before any field is looked at; otherwise the
// parsed value goes through the same checks as decode.
template <class T>
Parsed<T> decode_text(std::string_view text) {
  Parsed<json> j = parse_json_text(text);
  if (!j) return j.error();
  return decode<T>(j.value());
}

// The template bodies live in this source file and use readers private to it, so other sources can
// link only against the types instantiated here. A new record to be decoded on its own needs a
// line in this list. EntityKey, EntityTokenResponse, CustomIdInfo and TitleInfo are not in it,
// being read only inside other records.
#define WIRE_DECODER(T)                        \
  template Parsed<T> decode<T>(const json& j); \
  template Parsed<T> decode_text<T>(std::string_view text);

WIRE_DECODER(ProfileConstraints)
WIRE_DECODER(Location)
WIRE_DECODER(StatisticValue)
WIRE_DECODER(PlayerProfile)
WIRE_DECODER(LoginWithCustomIDRequest)
WIRE_DECODER(LoginResult)
WIRE_DECODER(GetPlayerProfileRequest)
WIRE_DECODER(GetPlayerProfileResult)
WIRE_DECODER(UpdateUserTitleDisplayNameRequest)
WIRE_DECODER(UpdateUserTitleDisplayNameResult)
WIRE_DECODER(StatisticUpdate)
WIRE_DECODER(UpdatePlayerStatisticsRequest)
WIRE_DECODER(UpdatePlayerStatisticsResult)
WIRE_DECODER(GetLeaderboardRequest)
WIRE_DECODER(GetLeaderboardAroundPlayerRequest)
WIRE_DECODER(LeaderboardEntry)
WIRE_DECODER(LeaderboardResult)
WIRE_DECODER(GetAccountInfoRequest)
WIRE_DECODER(AccountInfo)
WIRE_DECODER(GetAccountInfoResult)

#undef WIRE_DECODER

}  // namespace wire
