// GetLeaderboard (from a start position) and GetLeaderboardAroundPlayer (a window with the
// player in the middle), read from the rank board with each row's profile from the profile
// table, and written straight as the answer's JSON text.
#pragma once

#include "backend/api/api_context.hpp"

namespace backend::api {

inline constexpr int kDefaultMaxResults = 10;
inline constexpr int kMaxResults = 100;

void get_leaderboard(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);
void get_leaderboard_around_player(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                                   Reply reply);

}  // namespace backend::api
