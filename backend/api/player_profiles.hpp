// Player profiles as the title lets clients see them: the check of a request's profile
// constraints, the profile built from the store, and the GetPlayerProfile operation. The
// leaderboard operations build their rows' profiles here too.
#pragma once

#include <optional>

#include "backend/api/api_context.hpp"
#include "wire/records.hpp"

namespace backend::api {

// RequestViewConstraintParamsNotAllowed when a constraint asks for more than the title shows.
std::optional<wire::ErrorRecord> check_constraints(const TitleSettings& title,
                                                   const wire::ProfileConstraints& shown);

wire::PlayerProfile build_profile(const TitleSettings& title, store::ReadQueries& reads,
                                  const store::AccountRow& account, const wire::ProfileConstraints& shown);

void get_player_profile(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);

}  // namespace backend::api
