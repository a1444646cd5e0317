/*
 * Sends each backend operation as a JSON POST and turns the answer into a typed result or a
 * failure. The answer is decoded on the transport thread and then posted to the main thread, where
 * the client's state changes and the caller's handlers run. A successful login leaves a session
 * ticket that later requests carry. The shared alive_ flag lets answers that arrive after the
 * client's end be dropped.
 */
#include "online/http_backend.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/main_thread.hpp"
#include "platform/services.hpp"
#include "wire/envelope.hpp"
#include "wire/errors.hpp"
#include "wire/json_fields.hpp"
#include "wire/records.hpp"

namespace online {
namespace {

// Removes every slash at the end, since send appends the endpoint to the base unchanged.
std::string trimmed_base(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// Gives a request that got no answer the same kind of record as a server error, so callers handle
// one failure type. The code is 0 because there was no HTTP status.
wire::ErrorRecord no_answer(const std::string& why) {
  wire::ErrorRecord record;
  record.code = 0;
  record.error = std::string(wire::error_name(wire::ErrorCode::ServiceUnavailable));
  record.error_code = wire::error_number(wire::ErrorCode::ServiceUnavailable);
  record.error_message = why;
  return record;
}

// The record the wire layer makes for a body it cannot read ("Failed to parse response"), so
// both kinds of unreadable answer carry the same words.
wire::ErrorRecord unreadable(long http_code) { return wire::read_reply(http_code, "").error; }

// The answer as the operation's result or its failure; runs on the transport thread.
template <class Result>
std::variant<Result, platform::BackendError> read_answer(std::string_view endpoint,
                                                         const platform::HttpResponse& response) {
  // Checked first: after a transport error there is no reply to parse.
  if (!response.transport_error.empty()) {
    return platform::MakeBackendError(endpoint, no_answer(response.transport_error));
  }
  wire::Reply reply = wire::read_reply(response.status, response.body);
  if (!reply.ok) return platform::MakeBackendError(endpoint, reply.error);
  wire::Parsed<Result> result = wire::decode<Result>(reply.data);
  // A success envelope whose data is not the operation's result is as unreadable as garbage.
  if (!result) return platform::MakeBackendError(endpoint, unreadable(response.status));
  return std::move(result.value());
}

}  // namespace

// The connect timeout is the transport's default, cut down to the whole request's timeout when
// that is shorter. Only base_url is moved out of settings, so its other fields can still be read
// here.
HttpBackend::HttpBackend(HttpBackendSettings settings, const platform::HttpTransportMaker& make_transport)
    : base_url_(trimmed_base(std::move(settings.base_url))),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      transport_(make_transport(platform::HttpTransportSettings{
          .timeout = settings.timeout,
          .connect_timeout = std::min(settings.timeout, platform::HttpTransportSettings{}.connect_timeout),
          .max_response_bytes = settings.max_response_bytes})) {}

// Answers still on their way share ownership of the flag, so they can read it after the client is
// gone.
HttpBackend::~HttpBackend() { alive_->store(false); }

template <class Result, class Request>
void HttpBackend::send(std::string_view endpoint, const Request& request,
                       platform::ResultHandler<Result> on_result, platform::FailureHandler on_failure) {
  std::vector<std::string> headers = {"Content-Type: application/json; charset=utf-8"};
  // A login goes out without the ticket, even when an earlier login left one.
  if constexpr (!std::is_same_v<Request, wire::LoginWithCustomIDRequest>) {
    if (!session_ticket_.empty()) {
      headers.push_back(std::string(wire::kAuthorizationHeader) + ": " + session_ticket_);
    }
  }
  platform::MainThread& main_thread = platform::main_thread();
  // Counted before the post, so an answer cannot be counted down first.
  ++in_flight_;
  // The endpoint is captured as a view, so its text has to outlive the request. The closure is
  // mutable because it moves the handlers on, which means it can deliver only one answer.
  transport_->post(base_url_ + std::string(endpoint), std::move(headers),
                   wire::dump_json(wire::encode(request)),
                   // The engine outlives the client, so its queue may be held by reference.
                   [this, endpoint, &main_thread, alive = alive_, on_result = std::move(on_result),
                    on_failure = std::move(on_failure)](platform::HttpResponse response) mutable {
                     // Decoding happens here, off the main thread; copies of the posted task share
                     // this one answer.
                     auto answer = std::make_shared<std::variant<Result, platform::BackendError>>(
                         read_answer<Result>(endpoint, response));
                     main_thread.post([this, alive, answer, on_result = std::move(on_result),
                                       on_failure = std::move(on_failure)] {
                       // Has to come before any use of a member, since this may point to a
                       // destroyed client.
                       if (!alive->load()) return;
                       --in_flight_;
                       if (auto* result = std::get_if<Result>(answer.get())) {
                         // The ticket is stored before the handler runs, so a request sent from
                         // inside the login handler already carries it.
                         if constexpr (std::is_same_v<Result, wire::LoginResult>)
                           session_ticket_ = result->session_ticket;
                         if (on_result) on_result(*result);
                       } else if (on_failure) {
                         on_failure(std::get<platform::BackendError>(*answer));
                       }
                     });
                   });
}

// Each operation is a POST of its request to its path.
#define ONLINE_HTTP_OPERATION(Name, Request, Result)                                         \
  PLATFORM_BACKEND_OPERATION(HttpBackend::Name, Request, Result) {                           \
    send<wire::Result>(wire::k##Name, request, std::move(on_result), std::move(on_failure)); \
  }
// Defines one method for each operation in the wire list. A new entry there also needs a path
// constant named k plus the operation's name.
WIRE_BACKEND_OPERATIONS(ONLINE_HTTP_OPERATION)
#undef ONLINE_HTTP_OPERATION

bool HttpBackend::IsClientLoggedIn() const { return !session_ticket_.empty(); }

}  // namespace online
