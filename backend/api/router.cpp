#include "backend/api/router.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "backend/api/account_operations.hpp"
#include "backend/api/leaderboard_operations.hpp"
#include "backend/api/player_profiles.hpp"
#include "backend/api/statistic_operations.hpp"
#include "wire/json_fields.hpp"
#include "wire/records.hpp"

namespace backend::api {
namespace {

using wire::ErrorCode;

struct Route {
  std::string_view path;
  std::string_view name;
  Operation operation;
  bool needs_ticket;
};

const std::array<Route, 7> kRoutes{{
    {wire::kLoginWithCustomID, "LoginWithCustomID", &login_with_custom_id, false},
    {wire::kGetPlayerProfile, "GetPlayerProfile", &get_player_profile, true},
    {wire::kUpdateUserTitleDisplayName, "UpdateUserTitleDisplayName", &update_user_title_display_name, true},
    {wire::kUpdatePlayerStatistics, "UpdatePlayerStatistics", &update_player_statistics, true},
    {wire::kGetLeaderboard, "GetLeaderboard", &get_leaderboard, true},
    {wire::kGetLeaderboardAroundPlayer, "GetLeaderboardAroundPlayer", &get_leaderboard_around_player, true},
    {wire::kGetAccountInfo, "GetAccountInfo", &get_account_info, true},
}};

const Route* find_route(std::string_view target) {
  // The query, if any, takes no part in choosing the operation.
  target = target.substr(0, target.find('?'));
  for (const Route& route : kRoutes) {
    if (route.path == target) return &route;
  }
  return nullptr;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// How a refused request shows in the log: quiet past the first of a throttled run, and the
// count of the run before it once the address is served again.
struct Refusal {
  bool quiet = false;
  std::uint64_t limited_before = 0;
};

// What a log line may say of a path: only known paths and no raw client text.
std::string_view log_name(const Route* route) { return route != nullptr ? route->name : "unknown"; }

wire::ErrorRecord throttled_error(int seconds) {
  wire::ErrorRecord error = wire::make_error(ErrorCode::APIClientRequestRateLimitExceeded,
                                             "The client has exceeded the request rate limit");
  error.retry_after_seconds = seconds;
  return error;
}

wire::ErrorRecord http_error(int code, std::string message) {
  wire::ErrorRecord error = wire::make_error(ErrorCode::InvalidParams, std::move(message));
  error.code = code;
  error.status = std::string(wire::http_status_text(code));
  return error;
}

// Why a request is refused before its ticket is looked at: an unknown path or a method other
// than POST.
std::optional<wire::ErrorRecord> route_refusal(const Route* route, std::string_view method) {
  if (route == nullptr) return http_error(404, "No such operation; operations are POST /Client/<Operation>");
  if (method != "POST") return http_error(405, "Operations accept only POST");
  return std::nullopt;
}

// The player a session ticket belongs to, or why the ticket is refused.
using TicketHolder = std::variant<std::int64_t, wire::ErrorRecord>;

TicketHolder ticket_holder(const auth::TicketBook& tickets, const std::optional<std::string>& authorization,
                           TimePoint now) {
  if (!authorization || authorization->empty()) {
    return wire::make_error(ErrorCode::NotAuthenticated,
                            "This operation needs a session ticket in X-Authorization");
  }
  auth::TicketCheck check = tickets.check(*authorization, now);
  if (check.status == auth::TicketCheck::Status::Unknown) {
    return wire::make_error(ErrorCode::InvalidSessionTicket, "The session ticket is not valid");
  }
  if (check.status == auth::TicketCheck::Status::Expired) {
    return wire::make_error(ErrorCode::ExpiredAuthToken, "The session ticket has expired; log in again");
  }
  return check.player;
}

// The HTTP answer an outcome makes; `error` names the error, if any, for the log line.
http::Response envelope(Outcome& outcome, std::string_view& error) {
  http::Response response;
  if (auto* data = std::get_if<nlohmann::json>(&outcome)) {
    response.status = 200;
    response.body = wire::success_body(*data);
  } else if (auto* text = std::get_if<wire::SuccessText>(&outcome)) {
    response.status = 200;
    response.body = std::move(text->body);
  } else {
    auto& failure = std::get<wire::ErrorRecord>(outcome);
    response.status = failure.code;
    response.retry_after_seconds = failure.retry_after_seconds;
    response.body = wire::error_body(failure);
    error = failure.error;
  }
  return response;
}

// What the log line of an answered request tells.
struct Answered {
  std::uint64_t id;
  std::string_view operation;
  int status;
  std::string_view error;
  std::int64_t player;
  const std::string& address;
  std::chrono::steady_clock::time_point started;
};

void log_answer(RequestLog& log, const Answered& answered, Refusal refusal) {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                      answered.started)
                    .count();
  std::string line = "request id=" + std::to_string(answered.id) + " op=" + std::string(answered.operation) +
                     " status=" + std::to_string(answered.status) + " error=" + std::string(answered.error) +
                     " player=" + std::to_string(answered.player) + " addr=" + answered.address +
                     " duration_us=" + std::to_string(micros);
  if (refusal.limited_before > 0) {
    log.line("refused addr=" + answered.address + " limited=" + std::to_string(refusal.limited_before) +
             " (answered 429, only the first logged)");
  }
  if (!refusal.quiet) log.line(line);
}

// Runs the operation, which may answer on another thread (writes answer after their commit);
// `finish` is called once, with the outcome for `caller`.
template <class Finish>
void run_operation(const Route& route, ApiContext& context, const Caller& caller, const nlohmann::json& body,
                   Finish finish) {
  auto once = std::make_shared<Finish>(std::move(finish));
  std::int64_t player = caller.player;
  Reply reply = [once, player](Outcome outcome) { (*once)(player, std::move(outcome)); };
  try {
    route.operation(context, caller, body, reply);
  } catch (const std::exception&) {
    reply(wire::make_error(ErrorCode::InternalServerError, "The server failed to handle the request"));
  }
}

}  // namespace

Router::Router(ApiContext& context, RequestLog& log, std::string trusted_proxy)
    : context_(context),
      log_(log),
      trusted_proxy_(std::move(trusted_proxy)),
      logins_(context.title.logins_per_minute_per_address),
      requests_(context.title.requests_per_minute_per_player),
      refused_(context.title.logins_per_minute_per_address) {}

std::string Router::client_address(const http::Request& request) const {
  if (trusted_proxy_.empty() || request.peer_address != trusted_proxy_ || !request.forwarded_for) {
    return request.peer_address;
  }
  std::string_view forwarded = *request.forwarded_for;
  std::size_t comma = forwarded.rfind(',');
  std::string_view last = trim(comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1));
  return last.empty() ? request.peer_address : std::string(last);
}

void Router::handle(http::Request request, http::Respond respond) {
  auto started = std::chrono::steady_clock::now();
  const Route* route = find_route(request.target);
  Caller caller{0, client_address(request)};

  // The one place every answer passes: the envelope, the HTTP code and the log line.
  auto finish = [this, started, route, id = request.id, respond = std::move(respond),
                 address = caller.address](std::int64_t player, Outcome outcome, Refusal refusal = {}) {
    std::string_view error = "-";
    http::Response response = envelope(outcome, error);
    const Answered answered{id, log_name(route), response.status, error, player, address, started};
    log_answer(log_, answered, refusal);
    respond(std::move(response));
  };
  auto fail = [&](wire::ErrorRecord error) { finish(caller.player, std::move(error)); };
  TimePoint now = context_.clock();
  // A request refused for its path, method or ticket spends the address's allowance of them.
  auto refuse = [&](wire::ErrorRecord error) {
    limits::RateLimiter::Counted take = refused_.take_counted(caller.address, now);
    if (!take.wait) return finish(caller.player, std::move(error), Refusal{false, take.refused});
    finish(caller.player, throttled_error(*take.wait), Refusal{take.refused > 1, 0});
  };

  if (auto refusal = route_refusal(route, request.method)) return refuse(std::move(*refusal));
  if (!route->needs_ticket) {
    if (auto wait = logins_.take(caller.address, now)) return fail(throttled_error(*wait));
  } else {
    TicketHolder holder = ticket_holder(context_.tickets, request.authorization, now);
    if (auto* refusal = std::get_if<wire::ErrorRecord>(&holder)) return refuse(std::move(*refusal));
    caller.player = std::get<std::int64_t>(holder);
    if (auto wait = requests_.take(std::to_string(caller.player), now)) return fail(throttled_error(*wait));
  }

  wire::Parsed<nlohmann::json> body = wire::parse_json_text(request.body);
  if (!body) return fail(wire::invalid_params(body.error()));
  run_operation(*route, context_, caller, *body, std::move(finish));
}

}  // namespace backend::api
