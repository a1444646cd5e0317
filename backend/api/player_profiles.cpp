/*
 * Builds the profile a client may see from store rows, and fills the in-memory profile table at
 * start-up. A GetPlayerProfile request is decoded and its constraints checked before the store is
 * touched; the account lookup and the build then share one read callback, and the reply goes out
 * after that callback has returned. The start-up load takes a separate path, with its own
 * read-only connection to the store's file.
 */
#include "backend/api/player_profiles.hpp"

#include "backend/store/sqlite.hpp"

namespace backend::api {

using wire::ErrorCode;

// Collects every refusal before answering, so a client learns of all of them from one reply. No
// value means the constraints are allowed.
std::optional<wire::ErrorRecord> check_constraints(const TitleSettings& title,
                                                   const wire::ProfileConstraints& shown) {
  // Whatever is in other_shown is refused without looking at the title; the three flags below are
  // refused only when the title's own setting is off.
  std::vector<std::string> refused = shown.other_shown;
  if (shown.show_display_name && !title.show_display_name) refused.push_back("ShowDisplayName");
  if (shown.show_locations && !title.show_locations) refused.push_back("ShowLocations");
  if (shown.show_statistics && !title.show_statistics) refused.push_back("ShowStatistics");
  if (refused.empty()) return std::nullopt;
  wire::ErrorDetails details;
  for (const std::string& name : refused) {
    // Each refused name gets its own key: asking for locations and statistics on a title that
    // shows neither gives ProfileConstraints.ShowLocations and ProfileConstraints.ShowStatistics.
    details["ProfileConstraints." + name].push_back("is not allowed for clients of this title");
  }
  return wire::make_error(ErrorCode::RequestViewConstraintParamsNotAllowed,
                          "Requested view constraints are not allowed by the title", std::move(details));
}

void load_profiles(const store::Store& store, ranks::ProfileTable& profiles) {
  store::Database db(store.file(), store::Database::Mode::ReadOnly);
  // One transaction: the locations belong to the accounts read before them.
  db.exec("BEGIN");
  store::Statement accounts = db.prepare("SELECT id, play_fab_id, display_name FROM accounts");
  while (accounts.step()) {
    profiles.add_account(accounts.column_int64(0), accounts.column_text(1), accounts.column_optional_text(2));
  }
  // The order the profile lists them in: by the sequence of each country's latest login.
  store::Statement locations =
      db.prepare("SELECT player, country, continent FROM locations ORDER BY player, seen");
  while (locations.step()) {
    profiles.add_location(locations.column_int64(0), locations.column_text(1),
                          locations.column_optional_text(2));
  }
  db.exec("COMMIT");
}

// Callers run check_constraints first: `shown` alone decides what is filled in here, and the title
// supplies only its id.
wire::PlayerProfile build_profile(const TitleSettings& title, store::ReadQueries& reads,
                                  const store::AccountRow& account, const wire::ProfileConstraints& shown) {
  wire::PlayerProfile profile;
  profile.player_id = account.play_fab_id;
  profile.title_id = title.title_id;
  if (shown.show_display_name) profile.display_name = account.display_name;
  if (shown.show_locations) {
    // Makes the list present before any row is read, so a player without locations gets an empty
    // list, while a list that was not asked for stays absent. Statistics below follow the same
    // rule.
    auto& locations = profile.locations.emplace();
    for (store::LocationRow& row : reads.locations(account.id)) {
      locations.push_back(wire::Location{std::move(row.country), std::move(row.continent), std::nullopt});
    }
  }
  if (shown.show_statistics) {
    auto& statistics = profile.statistics.emplace();
    for (store::StatisticRow& row : reads.statistics(account.id)) {
      statistics.push_back(wire::StatisticValue{std::move(row.name), row.value, row.version});
    }
  }
  return profile;
}

void get_player_profile(ApiContext& context, const Caller& caller, const nlohmann::json& body, Reply reply) {
  auto request = wire::decode<wire::GetPlayerProfileRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (auto refused = check_constraints(context.title, request->profile_constraints)) return reply(*refused);
  std::optional<wire::PlayerProfile> profile =
      context.store.read([&](store::ReadQueries& r) -> std::optional<wire::PlayerProfile> {
        // A request that names no PlayFabId is about the caller's own account.
        std::optional<store::AccountRow> account =
            request->play_fab_id ? r.account_by_play_fab_id(*request->play_fab_id) : r.account(caller.player);
        if (!account) return std::nullopt;
        return build_profile(context.title, r, *account, request->profile_constraints);
      });
  if (!profile) return reply(wire::make_error(ErrorCode::AccountNotFound, "User not found"));
  reply(wire::encode(wire::GetPlayerProfileResult{std::move(*profile)}));
}

}  // namespace backend::api
