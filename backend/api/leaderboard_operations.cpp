#include "backend/api/leaderboard_operations.hpp"

#include "backend/api/player_profiles.hpp"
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

wire::LeaderboardResult rows(ApiContext& context, store::ReadQueries& reads, const Window& window,
                             const std::optional<wire::ProfileConstraints>& shown) {
  wire::LeaderboardResult result;
  result.leaderboard.reserve(window.entries.size());
  wire::ProfileConstraints constraints = shown.value_or(wire::ProfileConstraints{});
  for (std::size_t i = 0; i < window.entries.size(); ++i) {
    const ranks::Entry& entry = window.entries[i];
    std::optional<store::AccountRow> account = reads.account(entry.player);
    if (!account) continue;  // cannot happen while accounts are never deleted
    wire::LeaderboardEntry row;
    row.play_fab_id = account->play_fab_id;
    row.display_name = account->display_name;
    row.stat_value = entry.value;
    row.position = static_cast<std::int32_t>(window.first_position + i);
    row.profile = build_profile(context.title, reads, *account, constraints);
    result.leaderboard.push_back(std::move(row));
  }
  return result;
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
  wire::LeaderboardResult result = context.store.read(
      [&](store::ReadQueries& r) { return rows(context, r, window, request->profile_constraints); });
  reply(wire::encode(result));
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
    auto account = context.store.read(
        [&](store::ReadQueries& r) { return r.account_by_play_fab_id(*request->play_fab_id); });
    if (!account) return reply(wire::make_error(ErrorCode::AccountNotFound, "User not found"));
    player = account->id;
  }
  Window window = context.ranks.read(request->statistic_name, [&](const ranks::RankIndex* index) {
    Window w;
    if (index == nullptr) return w;
    // A player without the statistic gets the top of the board.
    w.entries = index->around(player, count);
    if (!w.entries.empty()) w.first_position = index->rank(w.entries.front().player).value_or(0);
    return w;
  });
  wire::LeaderboardResult result = context.store.read(
      [&](store::ReadQueries& r) { return rows(context, r, window, request->profile_constraints); });
  reply(wire::encode(result));
}

}  // namespace backend::api
