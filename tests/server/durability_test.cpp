// A server cut in the middle of a stream of statistic posts, by SIGKILL or by a stop signal,
// keeps every post it acknowledged: the answer goes out only after the commit.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/server/calls.hpp"
#include "tests/server/server_process.hpp"

namespace server_testing {
namespace {

using backend::testing::TempDir;

constexpr int kThreads = 2;
constexpr int kPlayersPerThread = 3;
constexpr int kAcknowledgedBeforeKill = 400;

// A keep-alive poster that reports a dropped connection instead of failing the test, since the
// stream is meant to be cut.
class StreamPoster {
 public:
  explicit StreamPoster(std::string url) : url_(std::move(url)), curl_(curl_easy_init()) {}
  ~StreamPoster() { curl_easy_cleanup(curl_); }

  // The answer's envelope code, or 0 when no answer came.
  int post(const std::string& body, const std::string& ticket) {
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, ("X-Authorization: " + ticket).c_str());
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(
        curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
          static_cast<std::string*>(out)->append(data, size * count);
          return size * count;
        });
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    CURLcode code = curl_easy_perform(curl_);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) return 0;
    nlohmann::json envelope = nlohmann::json::parse(answer, nullptr, false);
    if (!envelope.is_object()) return -1;
    return envelope.value("code", -1);
  }

 private:
  std::string url_;
  CURL* curl_;
};

struct PlayerStream {
  Login login;
  int attempted = 0;     // posts sent; the n-th carries HighScore n
  int acknowledged = 0;  // posts answered with success
};

std::string title_file(const std::filesystem::path& dir) {
  std::filesystem::path file = dir / "title.json";
  backend::testing::write_file(
      file, backend::testing::title_json({{"HighScore", "Max", true}, {"Posts", "Sum", true}}));
  return file.string();
}

struct Cut {
  const char* name;
  int signal;
  const char* durability;
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class Durability : public ::testing::TestWithParam<Cut> {};

// Streams posts from several threads, cuts the server with the case's signal once enough are
// acknowledged, restarts it on the same records and finds every acknowledged post there.
TEST_P(Durability, EveryAcknowledgedPostSurvivesTheCut) {
  const Cut& cut = GetParam();
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  std::string title = title_file(dir.path());
  std::filesystem::path err = dir.path() / "server.stderr";
  std::vector<std::string> args{"--data-dir", data, "--title",      title,
                                "--threads",  "4",  "--durability", cut.durability};

  std::vector<PlayerStream> players(kThreads * kPlayersPerThread);
  std::string failures;
  int acknowledged = 0;
  {
    ServerProcess server(args, err);
    std::string address = server.address();
    ASSERT_FALSE(address.empty()) << server.stderr_text();
    TestClient setup("http://" + address);
    for (std::size_t i = 0; i < players.size(); ++i) {
      players[i].login = log_in(setup, "stream-player-" + std::to_string(i));
    }

    std::mutex mutex;
    std::condition_variable progressed;
    bool cut_sent = false;
    int running = kThreads;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        StreamPoster poster("http://" + address + "/Client/UpdatePlayerStatistics");
        // Bounded only so a server that never dies cannot keep the test running.
        for (int round = 0; round < 100'000; ++round) {
          PlayerStream& player =
              players[static_cast<std::size_t>(t * kPlayersPerThread + round % kPlayersPerThread)];
          int value = ++player.attempted;
          nlohmann::json body = {{"Statistics",
                                  {{{"StatisticName", "HighScore"}, {"Value", value}},
                                   {{"StatisticName", "Posts"}, {"Value", 1}}}}};
          int code = poster.post(body.dump(), player.login.ticket);
          std::lock_guard lock(mutex);
          if (code != 200) {
            // A stopping server may refuse a write it can no longer commit; before the cut
            // nothing but success is right.
            if (code != 0 && !cut_sent) failures += "answer " + std::to_string(code) + " before the cut; ";
            break;
          }
          ++player.acknowledged;
          ++acknowledged;
          progressed.notify_all();
        }
        std::lock_guard lock(mutex);
        --running;
        progressed.notify_all();
      });
    }
    {
      std::unique_lock lock(mutex);
      progressed.wait(lock, [&] { return acknowledged >= kAcknowledgedBeforeKill || running == 0; });
      EXPECT_GE(acknowledged, kAcknowledgedBeforeKill) << "the stream ended before the cut: " << failures;
      cut_sent = true;
    }
    server.signal(cut.signal);
    for (std::thread& thread : threads) thread.join();
    Exit exit = server.wait();
    if (cut.signal == SIGKILL) {
      EXPECT_TRUE(exit.signalled);
      EXPECT_EQ(exit.code, SIGKILL);
    } else {
      EXPECT_FALSE(exit.signalled);
      EXPECT_EQ(exit.code, 0) << server.stderr_text();
    }
  }
  EXPECT_EQ(failures, "");

  ServerProcess restarted(args, err);
  std::string address = restarted.address();
  ASSERT_FALSE(address.empty()) << restarted.stderr_text();
  // Six players with two statistics each are back on the rank board before serving.
  EXPECT_NE(restarted.stderr_text().find("ranks: loaded 12 entries of 2 statistics"), std::string::npos)
      << restarted.stderr_text();

  TestClient client("http://" + address);
  // Tickets are records too: the ones issued before the cut still work.
  std::map<std::string, long long> board = leaderboard(client, players[0].login.ticket, "HighScore");
  std::map<std::string, long long> posts = leaderboard(client, players[0].login.ticket, "Posts");
  int stored_total = 0;
  for (const PlayerStream& player : players) {
    SCOPED_TRACE(player.login.play_fab_id);
    ASSERT_GT(player.acknowledged, 0);
    std::map<std::string, long long> stored = statistics_of(client, player.login.ticket);
    // Every acknowledged post is there; a post cut before its answer may or may not be.
    EXPECT_GE(stored["Posts"], player.acknowledged);
    EXPECT_LE(stored["Posts"], player.attempted);
    EXPECT_GE(stored["HighScore"], player.acknowledged);
    EXPECT_LE(stored["HighScore"], player.attempted);
    EXPECT_EQ(board[player.login.play_fab_id], stored["HighScore"]);
    EXPECT_EQ(posts[player.login.play_fab_id], stored["Posts"]);
    stored_total += static_cast<int>(stored["Posts"]);
  }
  RecordProperty("acknowledged", acknowledged);
  RecordProperty("stored", stored_total);
  // And the restarted server takes new writes.
  HttpResult more =
      call(client, "UpdatePlayerStatistics", {{"Statistics", {{{"StatisticName", "Posts"}, {"Value", 1}}}}},
           players[0].login.ticket);
  EXPECT_EQ(more.status, 200) << more.body;
  restarted.signal(SIGTERM);
  EXPECT_EQ(restarted.wait().code, 0);
}

INSTANTIATE_TEST_SUITE_P(Cuts, Durability,
                         ::testing::Values(Cut{"SigkillFull", SIGKILL, "full"},
                                           Cut{"SigkillNormal", SIGKILL, "normal"},
                                           Cut{"SigtermFull", SIGTERM, "full"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace server_testing
