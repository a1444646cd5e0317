// The account operations: LoginWithCustomID (creates the account, records the login's country,
// issues the ticket), UpdateUserTitleDisplayName and GetAccountInfo. Reached through the router.
#pragma once

#include <cstddef>
#include <string_view>

#include "backend/api/api_context.hpp"

namespace backend::api {

void login_with_custom_id(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);
void update_user_title_display_name(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                                    Reply reply);
void get_account_info(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);

// Display names are counted in Unicode code points (the text is valid UTF-8 by then).
inline constexpr std::size_t kMinDisplayName = 3;
inline constexpr std::size_t kMaxDisplayName = 25;
std::size_t code_points(std::string_view utf8);

}  // namespace backend::api
