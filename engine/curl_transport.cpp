/*
 * Sends HTTP POSTs from one background thread that owns all the transfers. post() only queues a
 * request under the mutex and wakes the thread, which takes the whole queue, starts the transfers,
 * drives them and hands each result to its completion. Completions therefore run on that thread,
 * not on the caller's, and a slow one holds up the other transfers. Requests unfinished at
 * destruction are dropped without a completion call.
 */
#include "engine/curl_transport.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace engine {
namespace {

void init_curl_once() {
  // A static local is initialised once even when several threads arrive together, and curl's
  // global setup has to precede its other calls.
  static const bool ready = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      std::fprintf(stderr, "curl_global_init failed\n");
      std::abort();
    }
    return true;
  }();
  (void)ready;
}

}  // namespace

struct CurlTransport::Request {
  std::string url;
  std::vector<std::string> headers;
  std::string body;
  Completion done;
};

// What post() and the thread share. The multi handle lives here so post() can wake the thread.
struct CurlTransport::Shared {
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::vector<Request> pending;
  bool stopping = false;
};

namespace {

// One transfer on the thread: the request, the curl handle and what has arrived so far.
struct Transfer {
  // curl keeps pointers to the header list, the request body, the error buffer and this object, so
  // a transfer is held by unique_ptr and stays at one address until its handle is gone.
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string body;
  platform::HttpResponse response;
  std::size_t limit = 0;
  bool too_large = false;
  char error_buffer[CURL_ERROR_SIZE] = {};
  std::function<void(platform::HttpResponse)> done;

  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(header_list);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // Tested before appending, so the stored body never exceeds the limit: with limit 10 and 8 bytes
  // held, 2 more are accepted and 3 more end the transfer.
  if (transfer.response.body.size() + bytes > transfer.limit) {
    transfer.too_large = true;
    return 0;  // curl ends the transfer with a write error
  }
  transfer.response.body.append(data, bytes);
  return bytes;
}

}  // namespace

CurlTransport::CurlTransport(platform::HttpTransportSettings settings)
    : settings_(settings), shared_(std::make_shared<Shared>()) {
  init_curl_once();
  shared_->multi = curl_multi_init();
  if (shared_->multi == nullptr) {
    std::fprintf(stderr, "curl_multi_init failed\n");
    std::abort();
  }
  // Started last, since run() uses the multi handle and the settings at once.
  thread_ = std::thread([this] { run(); });
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  // Cuts short a poll in progress. The join must come before the cleanup because the thread uses
  // the multi handle until it returns.
  curl_multi_wakeup(shared_->multi);
  thread_.join();
  curl_multi_cleanup(shared_->multi);
}

void CurlTransport::post(std::string url, std::vector<std::string> headers, std::string body,
                         Completion done) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pending.push_back({std::move(url), std::move(headers), std::move(body), std::move(done)});
  }
  // curl_multi_wakeup may be called from another thread. If the thread is not polling at that
  // moment, its next poll returns at once, so the request is not left waiting.
  curl_multi_wakeup(shared_->multi);
}

void CurlTransport::run() {
  CURLM* multi = shared_->multi;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;

  auto start = [&](Request& request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(request.done);
    transfer->body = std::move(request.body);
    transfer->limit = settings_.max_response_bytes;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      transfer->response.transport_error = "could not create a transfer";
      // A request that cannot start still gets its completion, called directly from the start
      // step.
      transfer->done(std::move(transfer->response));
      return;
    }
    for (const auto& line : request.headers) {
      transfer->header_list = curl_slist_append(transfer->header_list, line.c_str());
    }
    // Without this curl asks large bodies to wait for "100 Continue", a needless round trip.
    transfer->header_list = curl_slist_append(transfer->header_list, "Expect:");

    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // A URL with another scheme, such as file, fails as a transport error.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl does not copy this data, which is why the body was moved into the transfer. The
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_buffer);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
    // Signals would reach whichever thread the game runs; timeouts must not rely on them.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      transfer->response.transport_error = "could not start a transfer";
      transfer->done(std::move(transfer->response));
      return;
    }
    // Ownership passes to the map, keyed by the handle that curl reports back on completion.
    transfers.emplace(easy, std::move(transfer));
  };

  auto finish = [&](CURL* easy, CURLcode code) {
    auto found = transfers.find(easy);
    if (found == transfers.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers.erase(found);
    // A handle must leave the multi handle before it is cleaned up.
    curl_multi_remove_handle(multi, easy);

    platform::HttpResponse& response = transfer->response;
    // This means the exchange completed, not that the server agreed: a 404 also arrives here, with
    // its status and body.
    if (code == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
      response.status = 0;
      // Drops a partly received body so that a failed transfer cannot pass for a short answer.
      response.body.clear();
      // Checked first because curl itself would only report a write error for this case.
      if (transfer->too_large) {
        response.transport_error = "response larger than " + std::to_string(transfer->limit) + " bytes";
      } else if (transfer->error_buffer[0] != '\0') {
        response.transport_error = transfer->error_buffer;
      } else {
        response.transport_error = curl_easy_strerror(code);
      }
    }
    auto done = std::move(transfer->done);
    platform::HttpResponse out = std::move(response);
    // The curl handle and buffers are released before the completion runs; what it needs was moved
    // out above.
    transfer.reset();
    done(std::move(out));
  };

  for (;;) {
    std::vector<Request> arrived;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->stopping) break;
      // Swapping keeps the lock short. No lock is held while completions run, so one may call
      // post() without deadlock.
      arrived.swap(shared_->pending);
    }
    for (auto& request : arrived) start(request);

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      // The result is passed by value, since the message is no longer valid once finish removes
      // the handle.
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
    // Waits up to a second for socket activity or a wakeup. Unlike curl_multi_wait it also waits
    // when there are no transfers, so an idle thread does not spin.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  // Abandoned: the owner is going away and no longer wants the answers.
  for (auto& [easy, transfer] : transfers) curl_multi_remove_handle(multi, easy);
  transfers.clear();
}

std::unique_ptr<platform::HttpTransport> make_curl_transport(
    const platform::HttpTransportSettings& settings) {
  return std::make_unique<CurlTransport>(settings);
}

}  // namespace engine
