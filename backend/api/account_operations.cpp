/*
 * Answers logins, display name changes and account lookups. Each operation decodes its body and
 * refuses bad input before it touches the store. The two that write submit a job of two functions:
 * the first works on the database and the second, told whether the write is durable, updates the
 * tables in memory and replies. What the first learns reaches the second through a shared State. A
 * lookup needs no job and replies straight from a read.
 */
#include "backend/api/account_operations.hpp"

#include <memory>
#include <variant>

#include "backend/auth/crypto.hpp"
#include "backend/names/display_name.hpp"
#include "wire/hex.hpp"
#include "wire/records.hpp"

namespace backend::api {
namespace {

using nlohmann::json;
using wire::ErrorCode;

// The kinds are stored with each session row and tell a login's two secrets apart.
constexpr int kTicketKind = 0;
constexpr int kEntityTokenKind = 1;
// Measured in bytes, not characters. The refusal text in login_with_custom_id repeats the number,
// so the two must change together.
constexpr std::size_t kMaxCustomId = 100;

wire::ErrorRecord internal_error() {
  return wire::make_error(ErrorCode::InternalServerError,
                          "The write could not be committed; nothing changed");
}

// Invisible leaves the switch for the last return, so every path gives a text. A new fault without
// a case of its own would be described as invisible characters.
std::string fault_text(names::NameFault fault) {
  switch (fault) {
    case names::NameFault::NotUtf8:
      return "must be UTF-8";
    case names::NameFault::WrongLength:
      return "must be 3 to 25 characters long";
    case names::NameFault::Control:
      return "must not contain control characters";
    case names::NameFault::Invisible:
      break;
  }
  return "must not contain invisible characters";
}

// Zero stands for a login that has not happened and becomes an absent field. A new account has
// previous_login_ms 0, so its first login result carries no last login time.
std::optional<std::string> time_text(std::int64_t millis) {
  if (millis == 0) return std::nullopt;
  return iso8601(from_millis(millis));
}

}  // namespace

void login_with_custom_id(ApiContext& context, const Caller& caller, const json& body, Reply reply) {
  auto request = wire::decode<wire::LoginWithCustomIDRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (request->title_id != context.title.title_id) {
    return reply(wire::make_error(ErrorCode::InvalidTitleId, "Invalid title id"));
  }
  if (request->custom_id.empty()) return reply(wire::invalid_params({"CustomId", "is required"}));
  if (request->custom_id.size() > kMaxCustomId) {
    return reply(wire::invalid_params({"CustomId", "must be at most 100 bytes"}));
  }

  struct State {
    store::AccountRow account;
    bool created = false;
    bool not_found = false;
    std::int64_t previous_login_ms = 0;
  };
  // Shared because both functions of the job need it and may run after this call has returned.
  auto state = std::make_shared<State>();
  // The account is found by this keyed hash, so the same custom id must give the same key at each
  // login. With another secret, existing accounts would no longer be found by their ids.
  std::string key = auth::hmac_sha256(context.secret, request->custom_id);
  bool create = request->create_account;
  geo::Country country{context.default_country, std::nullopt};
  if (context.locator != nullptr) {
    if (auto found = context.locator->locate(caller.address)) country = *found;
  }
  // One reading of the clock serves the login time, the location and the expiry, so the rows of
  // one login agree with each other.
  TimePoint now = context.clock();
  std::int64_t now_ms = to_millis(now);
  TimePoint expires = now + context.ticket_life;
  std::int64_t expires_ms = to_millis(expires);
  // Only the hashes go to the store and the ticket book; the texts leave once, in the reply.
  auto ticket = std::make_shared<auth::IssuedSecret>(auth::issue_secret());
  auto entity = std::make_shared<auth::IssuedSecret>(auth::issue_secret());
  std::string title = context.title.title_id;

  context.store.submit(store::WriteJob{
      [=](store::WriteQueries& w) {
        // Lookup and creation share one job on the writer thread, so two first logins with the
        // same id cannot both create an account.
        std::optional<store::AccountRow> account = w.account_by_key(title, key);
        if (!account) {
          if (!create) {
            state->not_found = true;
            return false;
          }
          std::string play_fab_id;
          // Eight random bytes make an id of 16 hex digits; a taken one is drawn again.
          do {
            play_fab_id = wire::to_hex(auth::random_bytes(8), true);
          } while (w.play_fab_id_taken(play_fab_id));
          account = w.create_account(title, key, play_fab_id, now_ms);
          state->created = true;
        } else {
          // Kept before the new time replaces it, since the reply reports the login before this
          // one.
          state->previous_login_ms = account->last_login_ms;
          w.record_login(account->id, now_ms);
          // record_login changes the database; this keeps the copy handed to the second function
          // in step with it.
          account->last_login_ms = now_ms;
        }
        w.note_location(account->id, country.code, country.continent, now_ms);
        w.add_session(ticket->hash, account->id, kTicketKind, expires_ms);
        w.add_session(entity->hash, account->id, kEntityTokenKind, expires_ms);
        state->account = *account;
        return true;
      },
      [&context, state, ticket, entity, expires, country, reply](bool durable) {
        if (!durable) return reply(internal_error());
        if (state->not_found) {
          return reply(wire::make_error(ErrorCode::AccountNotFound, "User not found"));
        }
        // Before the ticket exists: nothing the player posts can precede its profile.
        context.profiles.logged_in(state->account.id, state->created, state->account.play_fab_id,
                                   state->account.display_name, country.code, country.continent);
        context.tickets.add(ticket->hash, state->account.id, expires, context.clock());
        wire::LoginResult result;
        result.play_fab_id = state->account.play_fab_id;
        result.session_ticket = ticket->text;
        result.newly_created = state->created;
        result.last_login_time = time_text(state->previous_login_ms);
        result.entity_token =
            wire::EntityTokenResponse{entity->text, iso8601(expires),
                                      wire::EntityKey{state->account.play_fab_id, "title_player_account"}};
        // Sent after the ticket is in the book, or a quick client could present a ticket that is
        // not yet known.
        reply(wire::encode(result));
      }});
}

void update_user_title_display_name(ApiContext& context, const Caller& caller, const json& body,
                                    Reply reply) {
  auto request = wire::decode<wire::UpdateUserTitleDisplayNameRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  std::variant<names::Name, names::NameFault> read = names::read_display_name(request->display_name);
  if (const names::NameFault* fault = std::get_if<names::NameFault>(&read)) {
    return reply(wire::invalid_params({"DisplayName", fault_text(*fault)}));
  }
  struct State {
    bool taken = false;
    bool invisible = false;
    bool reserved = false;
  };
  auto state = std::make_shared<State>();
  auto name = std::make_shared<const names::Name>(std::move(std::get<names::Name>(read)));
  // When the title allows duplicates no key is reserved, and state->reserved stays false to the
  // end.
  bool unique = !context.title.allow_duplicate_display_names;
  std::int64_t player = caller.player;
  context.store.submit(store::WriteJob{
      [&context, state, name, unique, player](store::WriteQueries& w) {
        // On the writer thread, one claim at a time: two players cannot both take the last
        // free key.
        if (unique && !context.names.reserve(player, name->key)) {
          // A name stored before the key existed may share its key with another's; its holder
          // may still answer to it exactly as stored.
          if (w.display_name(player) != name->shown) {
            state->taken = true;
            return false;
          }
        } else {
          // This branch is also reached when names need not be unique, so the flag copies unique
          // instead of being set to true.
          state->reserved = unique;
        }
        // A look-alike of a taken name says so first; a free name with invisible characters in it
        // is refused.
        if (name->invisible_inside) {
          state->invisible = true;
          return false;
        }
        w.set_display_name(player, name->shown);
        return true;
      },
      [&context, state, name, player, reply](bool durable) {
        // Done ahead of every reply below, so that no early return leaves a reservation pending.
        if (state->reserved) {
          if (durable) {
            context.names.settle(player, name->key);
          } else {
            context.names.abandon(player, name->key);
          }
        }
        // The refusals are read from their flags before durable is looked at, so a refused name is
        // not reported as a failed write.
        if (state->taken) return reply(wire::make_error(ErrorCode::NameNotAvailable, "Name not available"));
        if (state->invisible) {
          return reply(wire::invalid_params({"DisplayName", fault_text(names::NameFault::Invisible)}));
        }
        if (!durable) return reply(internal_error());
        // The profile table takes the new name after the commit, so leaderboards do not show one
        // that was not stored.
        context.profiles.renamed(player, name->shown);
        reply(wire::encode(wire::UpdateUserTitleDisplayNameResult{name->shown}));
      }});
}

void get_account_info(ApiContext& context, const Caller& caller, const json& body, Reply reply) {
  auto request = wire::decode<wire::GetAccountInfoRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  std::optional<store::AccountRow> account = context.store.read([&](store::ReadQueries& r) {
    // Without an id in the request, the caller's own account is meant.
    return request->play_fab_id ? r.account_by_play_fab_id(*request->play_fab_id) : r.account(caller.player);
  });
  if (!account) return reply(wire::make_error(ErrorCode::AccountNotFound, "User not found"));
  wire::AccountInfo info;
  info.play_fab_id = account->play_fab_id;
  info.created = iso8601(from_millis(account->created_ms));
  info.title_info.display_name = account->display_name;
  info.title_info.created = info.created;
  // Login times and the custom id record are personal: the caller's own account only. The
  // identifier itself is never kept, so its record stays empty.
  if (account->id == caller.player) {
    info.custom_id_info = wire::CustomIdInfo{};
    info.title_info.first_login = time_text(account->first_login_ms);
    info.title_info.last_login = time_text(account->last_login_ms);
  }
  reply(wire::encode(wire::GetAccountInfoResult{info}));
}

}  // namespace backend::api
