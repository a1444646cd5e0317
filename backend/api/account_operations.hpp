// The account operations: LoginWithCustomID (creates the account, records the login's country,
// issues the ticket), UpdateUserTitleDisplayName and GetAccountInfo. Reached through the router.
#pragma once

#include "backend/api/api_context.hpp"

namespace backend::api {

void login_with_custom_id(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);
void update_user_title_display_name(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                                    Reply reply);
void get_account_info(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply);

}  // namespace backend::api
