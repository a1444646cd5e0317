// The backend's operations, each described once: its name (the endpoint is "/Client/<Name>"),
// its request record and its result record. The client's seam (platform::Backend), its HTTP
// client and the tests' pass-through are written out from this list, so a new operation is one
// line here plus its records and handlers.
#pragma once

#include <string_view>

#include "wire/record_types.hpp"

// X(Name, Request, Result) for every operation; the records are named in namespace wire.
#define WIRE_BACKEND_OPERATIONS(X)                                                                   \
  X(LoginWithCustomID, LoginWithCustomIDRequest, LoginResult)                                        \
  X(GetPlayerProfile, GetPlayerProfileRequest, GetPlayerProfileResult)                               \
  X(UpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest, UpdateUserTitleDisplayNameResult) \
  X(UpdatePlayerStatistics, UpdatePlayerStatisticsRequest, UpdatePlayerStatisticsResult)             \
  X(GetLeaderboard, GetLeaderboardRequest, LeaderboardResult)                                        \
  X(GetLeaderboardAroundPlayer, GetLeaderboardAroundPlayerRequest, LeaderboardResult)                \
  X(GetAccountInfo, GetAccountInfoRequest, GetAccountInfoResult)

namespace wire {

// The paths of the operations: kLoginWithCustomID is "/Client/LoginWithCustomID", and so on.
#define WIRE_OPERATION_PATH(Name, Request, Result) \
  inline constexpr std::string_view k##Name = "/Client/" #Name;
WIRE_BACKEND_OPERATIONS(WIRE_OPERATION_PATH)
#undef WIRE_OPERATION_PATH

// The header that carries the session ticket.
inline constexpr std::string_view kAuthorizationHeader = "X-Authorization";

}  // namespace wire
