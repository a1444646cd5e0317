// Player profiles as the title lets clients see them: the check of a request's profile
// constraints, the profile built from the store, the start-up load of the profiles the
// leaderboard entries show, and the GetPlayerProfile operation.
#pragma once

#include <optional>

#include "backend/api/api_context.hpp"
#include "wire/records.hpp"

namespace backend::api {

// RequestViewConstraintParamsNotAllowed when a constraint asks for more than the title shows.
std::optional<wire::ErrorRecord> check_constraints(const TitleSettings& title,
                                                   const wire::ProfileConstraints& shown);

// Every account's PlayFabId, display name and locations into the table, from one snapshot of
// the store's file; before serving starts. Statistics come with the rank rebuild.
void load_profiles(const store::Store& store, ranks::ProfileTable& profiles);

wire::PlayerProfile build_profile(const TitleSettings& title, store::ReadQueries& reads,
                                  const store::AccountRow& account, const wire::ProfileConstraints& shown);

void get_player_profile(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);

}  // namespace backend::api
