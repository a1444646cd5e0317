// UpdatePlayerStatistics: checks every posted statistic against the title, aggregates each with
// its current value (held in memory, never read from the table) in one write job that writes
// only the values that change, and moves the caller on the rank board once committed.
#pragma once

#include "backend/api/api_context.hpp"

namespace backend::api {

void update_player_statistics(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                              Reply reply);

}  // namespace backend::api
