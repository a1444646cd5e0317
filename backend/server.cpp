#include "backend/server.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "backend/api/player_profiles.hpp"
#include "backend/api/router.hpp"
#include "backend/auth/crypto.hpp"
#include "backend/http/http_server.hpp"
#include "backend/names/name_loader.hpp"
#include "backend/store/integrity.hpp"
#include "backend/store/secret_binding.hpp"
#include "backend/store/store.hpp"
#include "wire/envelope.hpp"

namespace backend {
namespace {

namespace net = boost::asio;

// Expired tickets are kept this long, so their owners hear "expired" rather than "unknown".
constexpr std::chrono::hours kExpiredTicketMemory{24 * 7};

TitleSettings load_title(const Settings& settings) {
  if (settings.title_file.empty()) return TitleSettings::defaults();
  wire::Parsed<TitleSettings> title = load_title_settings(settings.title_file);
  if (!title) {
    throw StartError("title file " + settings.title_file.string() + ": " + title.error().field + " " +
                     title.error().message);
  }
  return std::move(title.value());
}

std::string format_seconds(std::chrono::steady_clock::duration elapsed) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  text << std::chrono::duration<double>(elapsed).count();
  return text.str();
}

// The rank board and the profiles its entries show are rebuilt from the records on every start,
// and the tickets still worth answering for are taken back.
void load_records(store::Store& store, RequestLog& log, ranks::RankBoard& ranks,
                  ranks::ProfileTable& profiles, auth::TicketBook& tickets, const Clock& clock) {
  auto load_started = std::chrono::steady_clock::now();
  api::load_profiles(store, profiles);
  std::size_t entries = 0;
  store.each_statistic([&](std::int64_t player, const store::StatisticRow& row) {
    ranks.index(row.name).upsert(player, row.value, row.reached);
    profiles.add_statistic(player, row.name, row.value, row.version);
    // A large board takes seconds to load: say how far it got, so a slow start is not a hang.
    constexpr std::size_t kProgressEvery = 500'000;
    if (++entries % kProgressEvery == 0) {
      log.line("ranks: loading, " + std::to_string(entries) + " entries so far");
    }
  });
  log.line("ranks: loaded " + std::to_string(entries) + " entries of " +
           std::to_string(ranks.statistic_count()) + " statistics in " +
           format_seconds(std::chrono::steady_clock::now() - load_started) + " s");
  log.line("profiles: loaded " + std::to_string(profiles.size()) + " players");
  ranks.report_to(profiles);

  TimePoint now = clock();
  store.each_session(to_millis(now - kExpiredTicketMemory),
                     [&](std::string hash, std::int64_t player, std::int64_t expires_ms) {
                       tickets.add(std::move(hash), player, from_millis(expires_ms), now);
                     });
}

std::string records_file(const Settings& settings) { return (settings.data_dir / "nextcard.db").string(); }

http::Response error_response(const wire::ErrorRecord& error) {
  http::Response response;
  response.status = error.code;
  response.body = wire::error_body(error);
  return response;
}

}  // namespace

std::string Endpoint::text() const {
  if (address.find(':') != std::string::npos) return "[" + address + "]:" + std::to_string(port);
  return address + ":" + std::to_string(port);
}

struct Server::Running {
  explicit Running(const Settings& settings)
      : log(settings.log),
        clock(settings.clock ? settings.clock : system_clock()),
        title(load_title(settings)) {}

  // Declared in the order they are needed: destruction runs backwards, the io_contexts last.
  // One context per thread: a connection's handlers and allocations stay on its thread, and
  // the threads share no queue.
  std::vector<std::unique_ptr<net::io_context>> contexts;
  RequestLog log;
  Clock clock;
  TitleSettings title;
  std::unique_ptr<store::Store> store;
  ranks::RankBoard ranks;
  ranks::ProfileTable profiles;
  names::NameKeys names;
  auth::TicketBook tickets{kExpiredTicketMemory};
  std::unique_ptr<geo::CountryLocator> locator;
  std::unique_ptr<api::ApiContext> context;
  std::unique_ptr<api::Router> router;
  std::unique_ptr<http::HttpServer> http;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  std::vector<std::thread> threads;

  // The steps of a start, in order; each throws StartError saying what went wrong.
  // Opens the records and returns the server secret bound to them.
  std::string open_records(const Settings& settings);
  void open_locator(const Settings& settings);
  // Loads the board, the profiles, the tickets and the name keys, and checks the records.
  void load_checked(const Settings& settings);
  void make_router(const Settings& settings, const std::string& secret);
  void make_http(const Settings& settings);
  Endpoint listen(const Settings& settings);
  void start_threads();
};

std::string Server::Running::open_records(const Settings& settings) {
  const std::string records = records_file(settings);
  try {
    store = std::make_unique<store::Store>(settings.data_dir, settings.durability);
  } catch (const store::FolderInUse& e) {
    throw StartError(e.what());
  } catch (const std::exception& e) {
    throw StartError("cannot open the records " + records + ": " + e.what());
  }
  try {
    return store::bind_secret(*store, settings.data_dir / "server.secret");
  } catch (const store::SqliteError& e) {
    throw StartError("cannot read the records " + records + ": " + e.what());
  } catch (const std::exception& e) {
    throw StartError(e.what());
  }
}

void Server::Running::open_locator(const Settings& settings) {
  try {
    if (!settings.geoip_file.empty()) locator = std::make_unique<geo::CountryLocator>(settings.geoip_file);
  } catch (const StartError&) {
    throw;
  } catch (const std::exception& e) {
    throw StartError(e.what());
  }
}

void Server::Running::load_checked(const Settings& settings) {
  const std::string records = records_file(settings);
  // Damage is a start error, so the program exits with the message rather than serving from
  // part of the records. The loads read every table in full and meet damage there; the check
  // reads the indexes too, on its own connection and thread, so it adds no time to the start
  // but its own excess over the loads (at a million players it takes less than a second).
  std::future<std::string> checked =
      std::async(std::launch::async, [file = store->file()] { return store::quick_check(file); });
  try {
    load_records(*store, log, ranks, profiles, tickets, clock);
    auto names_started = std::chrono::steady_clock::now();
    names::load_name_keys(*store, title.title_id, names);
    log.line("names: loaded " + std::to_string(names.size()) + " name keys in " +
             format_seconds(std::chrono::steady_clock::now() - names_started) + " s");
  } catch (const std::exception& e) {
    throw StartError("cannot load the records " + records + ": " + e.what());
  }
  std::string problems;
  try {
    problems = checked.get();
  } catch (const std::exception& e) {
    problems = e.what();
  }
  if (!problems.empty()) throw StartError("the records " + records + " are damaged: " + problems);
}

void Server::Running::make_router(const Settings& settings, const std::string& secret) {
  std::string country =
      settings.default_country.empty() ? title.default_country_code : settings.default_country;
  int hours = settings.ticket_hours.value_or(title.session_ticket_hours);
  context = std::make_unique<api::ApiContext>(api::ApiContext{title, *store, ranks, profiles, tickets,
                                                              locator.get(), country, secret,
                                                              std::chrono::hours(hours), clock, names});
  router = std::make_unique<api::Router>(*context, log, settings.trusted_proxy);
}

void Server::Running::make_http(const Settings& settings) {
  http::HttpSettings http_settings;
  http_settings.body_limit = settings.body_limit;
  http_settings.connections = settings.connections;
  http_settings.note = [request_log = &log](std::string_view line) { request_log->line(line); };
  std::size_t limit = settings.body_limit;
  http_settings.too_large = [limit] {
    return error_response(
        wire::invalid_params({"body", "must be at most " + std::to_string(limit) + " bytes"}));
  };
  http_settings.malformed = [] {
    return error_response(
        wire::make_error(wire::ErrorCode::InvalidParams, "The request is not valid HTTP/1.1"));
  };
  unsigned count =
      settings.threads != 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<net::io_context*> handed;
  for (unsigned i = 0; i < count; ++i) {
    // Hint 1: one thread runs it; posts from other threads (the store's writer) stay safe.
    contexts.push_back(std::make_unique<net::io_context>(1));
    handed.push_back(contexts.back().get());
  }
  api::Router* to = router.get();
  http = std::make_unique<http::HttpServer>(
      std::move(handed),
      [to](http::Request request, http::Respond respond) {
        to->handle(std::move(request), std::move(respond));
      },
      std::move(http_settings));
}

Endpoint Server::Running::listen(const Settings& settings) {
  net::ip::tcp::endpoint bound;
  try {
    net::ip::address address = net::ip::make_address(settings.listen_address);
    bound = http->listen({address, settings.port});
  } catch (const std::exception& e) {
    throw StartError("cannot listen on " + settings.listen_address + ":" + std::to_string(settings.port) +
                     ": " + e.what());
  }
  return Endpoint{bound.address().to_string(), bound.port()};
}

void Server::Running::start_threads() {
  for (auto& io_context : contexts) {
    work.push_back(net::make_work_guard(*io_context));
    threads.emplace_back([io = io_context.get()] { io->run(); });
  }
}

Server::Server(Settings settings) : settings_(std::move(settings)) {}

Server::~Server() { stop(); }

Endpoint Server::start() {
  if (running_) throw StartError("server already started");
  if (settings_.data_dir.empty()) throw StartError("no data dir given");
  auto run = std::make_unique<Running>(settings_);
  const std::string secret = run->open_records(settings_);
  run->open_locator(settings_);
  run->load_checked(settings_);
  run->make_router(settings_, secret);
  run->make_http(settings_);
  Endpoint endpoint = run->listen(settings_);
  run->start_threads();
  run->log.line("server: listening on " + endpoint.text() + " title=" + run->title.title_id +
                " threads=" + std::to_string(run->threads.size()));
  // The start-up lines are out before anyone is told the server is up, so whoever reads the log
  // after that sees how the start went.
  run->log.flush();
  running_ = std::move(run);
  return endpoint;
}

void Server::stop() {
  if (!running_) return;
  Running& run = *running_;
  run.http->close();
  // Queued writes commit and answer before the threads that would send the answers stop.
  run.store->stop();
  run.work.clear();
  for (auto& context : run.contexts) context->stop();
  for (std::thread& thread : run.threads) thread.join();
  run.log.line("server: stopped after " + std::to_string(run.store->commits()) + " commits");
  running_.reset();
}

}  // namespace backend
