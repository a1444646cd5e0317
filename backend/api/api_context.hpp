// What the operations share: the title's settings, the store, the rank board, the live tickets,
// the country lookup and the clock. Built once by backend::Server and handed to every operation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "backend/auth/ticket_book.hpp"
#include "backend/clock.hpp"
#include "backend/geo/country_locator.hpp"
#include "backend/names/name_keys.hpp"
#include "backend/ranks/profile_table.hpp"
#include "backend/ranks/rank_board.hpp"
#include "backend/store/store.hpp"
#include "backend/title/title_settings.hpp"
#include "wire/envelope.hpp"
#include "wire/json_text.hpp"

namespace backend::api {

struct ApiContext {
  const TitleSettings& title;
  store::Store& store;
  ranks::RankBoard& ranks;
  ranks::ProfileTable& profiles;  // what leaderboard entries show, changed after each commit
  auth::TicketBook& tickets;
  const geo::CountryLocator* locator;  // null: every login is in default_country
  std::string default_country;
  std::string secret;  // keys the hashes of custom ids
  std::chrono::hours ticket_life;
  Clock clock;
  names::NameKeys& names;  // the keys of the display names, for uniqueness
};

// Who calls: the ticket's player (0 for a login) and the client's address.
struct Caller {
  std::int64_t player = 0;
  std::string address;
};

// An operation answers the result's data (as a tree, or as the whole success body already
// written) or an error, exactly once, from any thread.
using Outcome = std::variant<nlohmann::json, wire::ErrorRecord, wire::SuccessText>;
using Reply = std::function<void(Outcome)>;
using Operation = void (*)(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                           Reply reply);

}  // namespace backend::api
