#include "backend/api/leaderboard_operations.hpp"

#include "backend/api/player_profiles.hpp"
#include "wire/json_fields.hpp"
#include "wire/json_text.hpp"
#include "wire/records.hpp"

namespace backend::api {
namespace {

using wire::ErrorCode;

struct Window {
  std::vector<ranks::Entry> entries;
  std::size_t first_position = 0;
};

std::optional<wire::ErrorRecord> check_common(const TitleSettings& title, const std::string& statistic,
                                              const std::optional<std::int32_t>& max_results,
                                              const std::optional<wire::ProfileConstraints>& shown) {
  if (max_results && (*max_results < 0 || *max_results > kMaxResults)) {
    return wire::invalid_params({"MaxResultsCount", "must be between 0 and 100"});
  }
  if (shown) {
    if (auto refused = check_constraints(title, *shown)) return refused;
  }
  if (title.statistic(statistic) == nullptr) {
    return wire::make_error(ErrorCode::StatisticNotFound, "Statistic not found",
                            {{"StatisticName", {"no statistic named '" + statistic + "'"}}});
  }
  return std::nullopt;
}

// One entry from the profile table, written as the entry's record encodes, keys in their
// encoded (sorted) order.
void append_entry(std::string& out, const std::string& title_json,
                  const ranks::ProfileTable::Profile& profile, std::int32_t stat_value, std::int32_t position,
                  const wire::ProfileConstraints& shown) {
  const std::string_view name = profile.name_json();
  const std::string_view id = profile.id_json();
  out += '{';
  if (!name.empty()) {
    out += R"("DisplayName":)";
    out += name;
    out += ',';
  }
  out += R"("PlayFabId":)";
  out += id;
  out += R"(,"Position":)";
  wire::append_json_integer(out, position);
  out += R"(,"Profile":{)";
  if (shown.show_display_name && !name.empty()) {
    out += R"("DisplayName":)";
    out += name;
    out += ',';
  }
  if (shown.show_locations) {
    out += R"("Locations":)";
    out += profile.locations_json();
    out += ',';
  }
  out += R"("PlayerId":)";
  out += id;
  out += ',';
  if (shown.show_statistics) {
    out += R"("Statistics":[)";
    bool first = true;
    for (const ranks::ProfileTable::Statistic& statistic : profile.statistics()) {
      if (!first) out += ',';
      first = false;
      out += R"({"Name":)";
      out += statistic.name->json;
      out += R"(,"Value":)";
      wire::append_json_integer(out, statistic.value);
      out += R"(,"Version":)";
      wire::append_json_integer(out, statistic.version);
      out += '}';
    }
    out += "],";
  }
  out += R"("TitleId":)";
  out += title_json;
  out += R"(},"StatValue":)";
  wire::append_json_integer(out, stat_value);
  out += '}';
}

// A player the table does not hold (not expected while every account is loaded at start and
// added at its creation) is read from the store; an account missing there too is left out.
bool append_entry_from_store(std::string& out, ApiContext& context, const ranks::Entry& entry,
                             std::int32_t position, const wire::ProfileConstraints& shown) {
  return context.store.read([&](store::ReadQueries& reads) {
    std::optional<store::AccountRow> account = reads.account(entry.player);
    if (!account) return false;
    wire::LeaderboardEntry row;
    row.play_fab_id = account->play_fab_id;
    row.display_name = account->display_name;
    row.stat_value = entry.value;
    row.position = position;
    row.profile = build_profile(context.title, reads, *account, shown);
    out += wire::dump_json(wire::encode(row));
    return true;
  });
}

// The result as its record encodes: {"Leaderboard":[...],"Version":0}.
wire::DataText rows(ApiContext& context, const Window& window,
                    const std::optional<wire::ProfileConstraints>& constraints) {
  const wire::ProfileConstraints shown = constraints.value_or(wire::ProfileConstraints{});
  std::string title_json;
  wire::append_json_string(title_json, context.title.title_id);
  // Roughly what an entry with a name, a country and a handful of statistics takes.
  constexpr std::size_t kEntryBytes = 384;
  wire::DataText data;
  std::string& out = data.text;
  out.reserve(32 + window.entries.size() * kEntryBytes);
  out += R"({"Leaderboard":[)";
  bool first = true;
  for (std::size_t i = 0; i < window.entries.size(); ++i) {
    const ranks::Entry& entry = window.entries[i];
    const auto position = static_cast<std::int32_t>(window.first_position + i);
    const std::size_t before = out.size();
    if (!first) out += ',';
    const bool held = context.profiles.read(entry.player, [&](const ranks::ProfileTable::Profile& profile) {
      append_entry(out, title_json, profile, entry.value, position, shown);
    });
    if (!held && !append_entry_from_store(out, context, entry, position, shown)) {
      out.resize(before);
      continue;
    }
    first = false;
  }
  out += R"(],"Version":0})";
  return data;
}

}  // namespace

void get_leaderboard(ApiContext& context, const Caller&, const nlohmann::json& body, Reply reply) {
  auto request = wire::decode<wire::GetLeaderboardRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (request->start_position < 0)
    return reply(wire::invalid_params({"StartPosition", "must not be negative"}));
  if (auto error = check_common(context.title, request->statistic_name, request->max_results_count,
                                request->profile_constraints)) {
    return reply(*error);
  }
  auto count = static_cast<std::size_t>(request->max_results_count.value_or(kDefaultMaxResults));
  auto start = static_cast<std::size_t>(request->start_position);
  Window window = context.ranks.read(request->statistic_name, [&](const ranks::RankIndex* index) {
    Window w;
    w.first_position = start;
    if (index != nullptr) w.entries = index->range(start, count);
    return w;
  });
  reply(rows(context, window, request->profile_constraints));
}

void get_leaderboard_around_player(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                                   Reply reply) {
  auto request = wire::decode<wire::GetLeaderboardAroundPlayerRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (auto error = check_common(context.title, request->statistic_name, request->max_results_count,
                                request->profile_constraints)) {
    return reply(*error);
  }
  auto count = static_cast<std::size_t>(request->max_results_count.value_or(kDefaultMaxResults));
  std::int64_t player = caller.player;
  if (request->play_fab_id) {
    std::optional<std::int64_t> found = context.profiles.player_by_play_fab_id(*request->play_fab_id);
    if (!found) {
      auto account = context.store.read(
          [&](store::ReadQueries& r) { return r.account_by_play_fab_id(*request->play_fab_id); });
      if (account) found = account->id;
    }
    if (!found) return reply(wire::make_error(ErrorCode::AccountNotFound, "User not found"));
    player = *found;
  }
  Window window = context.ranks.read(request->statistic_name, [&](const ranks::RankIndex* index) {
    Window w;
    if (index == nullptr) return w;
    // A player without the statistic gets the top of the board.
    w.entries = index->around(player, count);
    if (!w.entries.empty()) w.first_position = index->rank(w.entries.front().player).value_or(0);
    return w;
  });
  reply(rows(context, window, request->profile_constraints));
}

}  // namespace backend::api
