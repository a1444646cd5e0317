// load-server: the target of the load benchmarks. Seeds a fresh data dir with N players
// (accounts with display names and countries, the three table entries, the best total and the
// country statistic), starts backend::Server on it, logs a sample of the players in over HTTP
// and writes their session tickets to a file for the wrk scripts, then serves until killed.
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/server.hpp"
#include "board_seed.hpp"
#include "countries/country_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using json = nlohmann::json;

struct Options {
  std::int64_t players = 1'000'000;
  std::int64_t tickets = 10'000;
  fs::path data_dir;
  fs::path title_file = NEXTCARD_SHIPPED_TITLE;
  fs::path tickets_file;  // empty: <data_dir>/tickets.tsv
  unsigned threads = 0;
  backend::store::Durability durability = backend::store::Durability::Full;
  std::uint64_t seed = 1;
};

// Ends the process with status 2, apart from the 1 that main returns for an exception. Being
// noreturn, it lets callers go on as if the value they checked were good.
[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "load-server: " << problem << "\n"
            << "usage: load-server --data-dir DIR [--players N] [--tickets N] [--threads N]\n"
            << "                   [--title FILE] [--tickets-file FILE] [--durability full|normal]\n"
            << "                   [--seed N]\n"
            << "DIR must be absent or empty; it is seeded afresh.\n";
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    // Every flag takes a value, so arguments are read in pairs and a flag standing last is refused
    // before its name is looked at.
    if (i + 1 >= argc) usage("missing value after " + std::string(flag));
    std::string value = argv[++i];
    // stoll stops at the first character it cannot use: 12x gives used = 2 against a length of 3
    // and is refused. A number too big for the type throws, which leaves used = 0 and is refused
    // the same way.
    auto number = [&](std::int64_t low) {
      std::size_t used = 0;
      std::int64_t n = 0;
      try {
        n = std::stoll(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != value.size() || n < low)
        usage(std::string(flag) + " needs a whole number >= " + std::to_string(low));
      return n;
    };
    if (flag == "--players") {
      options.players = number(1);
    } else if (flag == "--tickets") {
      options.tickets = number(1);
    } else if (flag == "--threads") {
      options.threads = static_cast<unsigned>(number(0));
    } else if (flag == "--seed") {
      options.seed = static_cast<std::uint64_t>(number(0));
    } else if (flag == "--data-dir") {
      options.data_dir = value;
    } else if (flag == "--title") {
      options.title_file = value;
    } else if (flag == "--tickets-file") {
      options.tickets_file = value;
    } else if (flag == "--durability") {
      if (value != "full" && value != "normal") usage("--durability is full or normal");
      options.durability =
          value == "full" ? backend::store::Durability::Full : backend::store::Durability::Normal;
    } else {
      usage("unknown flag " + std::string(flag));
    }
  }
  if (options.data_dir.empty()) usage("--data-dir is required");
  // Set after the loop, since --data-dir may come later on the command line than the other flags.
  if (options.tickets_file.empty()) options.tickets_file = options.data_dir / "tickets.tsv";
  // Each ticket belongs to a different player, so there cannot be more tickets than players:
  // --players 100 with the default 10,000 tickets gives 100.
  options.tickets = std::min(options.tickets, options.players);
  return options;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shipped title with the login limit off (every sample login comes from loopback) and the
// per-player limit far above what the load reaches, so the limiter still runs on every request.
fs::path write_load_title(const fs::path& shipped, const fs::path& data_dir, std::string& title_id) {
  std::ifstream in(shipped);
  if (!in) throw std::runtime_error("cannot read title file " + shipped.string());
  json title = json::parse(in);
  title["RateLimits"]["LoginsPerMinutePerAddress"] = 0;
  title["RateLimits"]["RequestsPerMinutePerPlayer"] = 60'000'000;
  // Handed back through the parameter because the seeded accounts and the sample logins must name
  // the same title as the file the server reads; a title without the key throws here.
  title_id = title.at("TitleId").get<std::string>();
  fs::path out = data_dir / "load-title.json";
  // The temporary stream is closed at the end of this statement, so the file is written out before
  // its path is returned.
  std::ofstream(out) << title.dump(2) << "\n";
  return out;
}

struct Ticket {
  std::string ticket;
  std::string play_fab_id;
  std::string country_name;
};

// Real logins over HTTP, a few keep-alive connections at once.
std::vector<Ticket> log_in_sample(const Options& options, const backend::Endpoint& endpoint,
                                  const std::string& title_id, const bench_load::SeededBoard& seeded) {
  // A seed one higher than the board's, so the sample is not picked with the same random sequence
  // that drew the countries and scores.
  std::mt19937_64 rng(options.seed + 1);
  // Lists all player numbers from 1, shuffles them and keeps the first few, which gives a random
  // sample with no player twice.
  std::vector<std::int64_t> sample(static_cast<std::size_t>(options.players));
  for (std::size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<std::int64_t>(i) + 1;
  std::shuffle(sample.begin(), sample.end(), rng);
  sample.resize(static_cast<std::size_t>(options.tickets));

  // Full size from the start: each client writes only the elements whose index it took, so the
  // vector never moves and needs no lock.
  std::vector<Ticket> tickets(sample.size());
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::string failure;
  // Run by every thread at once. The connection and buffer are the thread's own; what is captured
  // by reference outlives the threads because they are joined below.
  auto client = [&] {
    try {
      net::io_context io;
      net::ip::tcp::resolver resolver(io);
      beast::tcp_stream stream(io);
      stream.connect(resolver.resolve(endpoint.address, std::to_string(endpoint.port)));
      // Kept for the whole connection, as a read may take in bytes beyond the response it returns.
      beast::flat_buffer buffer;
      // The atomic increment gives each index to one client. A client ends when its index is past
      // the sample, so next finishes above sample.size().
      for (std::size_t i = next++; i < sample.size(); i = next++) {
        std::int64_t p = sample[i];
        bhttp::request<bhttp::string_body> request(bhttp::verb::post, "/Client/LoginWithCustomID", 11);
        request.set(bhttp::field::host, endpoint.text());
        request.set(bhttp::field::content_type, "application/json; charset=utf-8");
        // CreateAccount is false because the player must already be there from the seeding; a new
        // account would have none of the seeded scores.
        request.body() = json{
            {"TitleId", title_id},
            {"CustomId", bench_load::seeded_custom_id(p)},
            {"CreateAccount",
             false}}.dump();
        // Sets the content length from the body, so it has to come after the body is filled.
        request.prepare_payload();
        bhttp::write(stream, request);
        bhttp::response<bhttp::string_body> response;
        bhttp::read(stream, buffer, response);
        json body = json::parse(response.body());
        // The code is read from the JSON body; a body without one counts as 0 and so as a refusal.
        if (body.value("code", 0) != 200) throw std::runtime_error("login refused: " + response.body());
        const json& data = body.at("data");
        tickets[i] = {
            data.at("SessionTicket").get<std::string>(), data.at("PlayFabId").get<std::string>(),
            std::string(countries::kCountryTable[seeded.country[static_cast<std::size_t>(p - 1)]].name)};
      }
    } catch (const std::exception& e) {
      // An exception leaving a thread would end the process, so its text is kept for the calling
      // thread. Moving next to the end lets the other clients finish their current login and then
      // stop. If several fail, the last text stays.
      std::lock_guard lock(failure_mutex);
      failure = e.what();
      next = sample.size();
    }
  };
  std::vector<std::thread> clients;
  for (int i = 0; i < 32; ++i) clients.emplace_back(client);
  for (std::thread& t : clients) t.join();
  // Read without the lock, which is fine once all clients are joined.
  if (!failure.empty()) throw std::runtime_error("sample login: " + failure);
  return tickets;
}

// One line per ticket with no header: session ticket, account identifier and country name,
// separated by tabs, in the shuffled order of the sample.
void write_tickets(const fs::path& file, const std::vector<Ticket>& tickets) {
  std::ofstream out(file);
  for (const Ticket& t : tickets) out << t.ticket << '\t' << t.play_fab_id << '\t' << t.country_name << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The type a signal handler may write; volatile makes the waiting loop in main read it again each
// time.
volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  try {
    // Checked before anything is written, because the load title put in this folder next would
    // make it non-empty.
    if (fs::exists(options.data_dir) && !fs::is_empty(options.data_dir)) {
      usage("data dir " + options.data_dir.string() + " is not empty");
    }
    fs::create_directories(options.data_dir);
    std::string title_id;
    fs::path title = write_load_title(options.title_file, options.data_dir, title_id);

    auto started = std::chrono::steady_clock::now();
    // The fields are given by position: folder, players, title, seed. Seeding has closed its own
    // connection to the store by the time the server opens it.
    bench_load::SeededBoard seeded =
        bench_load::seed_board({options.data_dir, options.players, title_id, options.seed});
    std::printf("seed: %lld players in %.1f s\n", static_cast<long long>(options.players),
                seconds_since(started));
    // Output to a pipe or file is buffered, so without the flush a script would not see this line
    // until much later.
    std::fflush(stdout);

    backend::Settings settings;
    settings.data_dir = options.data_dir;
    settings.title_file = title;
    settings.threads = options.threads;
    settings.durability = options.durability;
    // The server's own log (one line per request, and the rank rebuild time) goes to standard
    // error as it would in production: its cost is part of what is measured.
    backend::Server server(std::move(settings));
    // The same variable is set again before each phase, so each printed time covers that phase
    // alone.
    started = std::chrono::steady_clock::now();
    backend::Endpoint endpoint = server.start();
    std::printf("start: %.1f s\n", seconds_since(started));

    started = std::chrono::steady_clock::now();
    std::vector<Ticket> tickets = log_in_sample(options, endpoint, title_id, seeded);
    write_tickets(options.tickets_file, tickets);
    std::printf("tickets: %zu logins in %.1f s to %s\n", tickets.size(), seconds_since(started),
                options.tickets_file.string().c_str());
    // Printed after the tickets file is written, so a script that waits for this line finds both
    // the server and the tickets ready.
    std::printf("listening: http://%s\n", endpoint.text().c_str());
    std::fflush(stdout);

    // Until here a signal ends the process at once, even during seeding. From here the handlers
    // only set the flag, and the main thread sees it within about 100 ms and stops the server
    // itself, outside the handler.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
