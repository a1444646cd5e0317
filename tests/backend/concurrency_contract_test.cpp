// Requests that race on several connections at once: first logins of one device, posts of one
// player arriving out of order, and several players claiming one display name.
#include <algorithm>
#include <numeric>
#include <random>
#include <thread>

#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Also sets how many accounts race for one name and the stride that deals out the 200 posted
// values, so each connection gets 200 / 8 = 25 of them.
constexpr int kConnections = 8;

class ConcurrencyContract : public ContractFixture {
 protected:
  // Runs body(i, client) on kConnections threads, each with a connection of its own.
  template <class F>
  void in_parallel(F body) {
    // The client is built inside the thread, so no connection is shared. The index is captured by
    // value because the loop changes it, while body is captured by reference and must outlive the
    // threads.
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i) {
      threads.emplace_back([this, i, &body] {
        TestClient client(base_url());
        body(i, client);
      });
    }
    // Joining before return keeps body and the caller's locals alive for the threads, and lets the
    // caller read its results without a lock.
    for (std::thread& thread : threads) thread.join();
  }
};

TEST_F(ConcurrencyContract, ParallelFirstLoginsMakeOneAccount) {
  start();
  // Sized up front so that each thread assigns its own element and the vector never reallocates
  // during the race.
  std::vector<HttpResult> results(kConnections);
  in_parallel([&](int i, TestClient& client) {
    results[static_cast<std::size_t>(i)] =
        client.post("/Client/LoginWithCustomID",
                    {{"TitleId", "NXC01"}, {"CustomId", "one-device"}, {"CreateAccount", true}});
  });
  int created = 0;
  for (const HttpResult& result : results) {
    ASSERT_EQ(result.status, 200) << result.body;
    EXPECT_EQ(result.json["data"]["PlayFabId"], results[0].json["data"]["PlayFabId"]);
    if (result.json["data"]["NewlyCreated"] == true) ++created;
  }
  // One reply may say that it created the account; the other seven must log in to that same
  // account.
  EXPECT_EQ(created, 1);
}

TEST_F(ConcurrencyContract, ParallelPostsOfOnePlayerKeepTheMax) {
  start();
  Login player = login("device-1");
  Login rival = login("device-2");
  // 150 lies inside the range of posted values, so if the last arrival won instead of the highest,
  // the player could end up below the rival.
  post_statistics(rival.ticket, {{"HighScore", 150}});
  // Values 1..200 in a seeded shuffle, dealt over the connections.
  std::vector<int> values(200);
  std::iota(values.begin(), values.end(), 1);
  // The fixed seed repeats the dealing from run to run; the order of arrival still depends on the
  // threads.
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  in_parallel([&](int i, TestClient& client) {
    // Connection 3, for example, posts the values at indices 3, 11, 19 and so on up to 195, so no
    // value is posted twice.
    for (std::size_t k = static_cast<std::size_t>(i); k < values.size(); k += kConnections) {
      json body = {{"Statistics", {{{"StatisticName", "HighScore"}, {"Value", values[k]}}}}};
      EXPECT_EQ(client.post("/Client/UpdatePlayerStatistics", body, player.ticket).status, 200);
    }
  });
  HttpResult board = leaderboard(player.ticket, "HighScore", 0, 10);
  EXPECT_EQ(board_ids(board, 0), (std::vector<std::string>{player.play_fab_id, rival.play_fab_id}));
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["StatValue"], 200);
  HttpResult own = profile(player.ticket, std::nullopt, shown(false, false, true));
  EXPECT_EQ(own.json["data"]["PlayerProfile"]["Statistics"][0]["Value"], 200);
}

TEST_F(ConcurrencyContract, OneOfManyClaimsOfANameWins) {
  start();
  std::vector<Login> players;
  // All accounts exist before the threads start, so the renames alone are racing.
  for (int i = 0; i < kConnections; ++i) players.push_back(login("device-" + std::to_string(i)));
  std::vector<HttpResult> results(kConnections);
  in_parallel([&](int i, TestClient& client) {
    auto index = static_cast<std::size_t>(i);
    results[index] =
        client.post("/Client/UpdateUserTitleDisplayName", {{"DisplayName", "Winner"}}, players[index].ticket);
  });
  int won = 0;
  for (const HttpResult& result : results) {
    if (result.status == 200) {
      ++won;
    } else {
      EXPECT_EQ(error_of(result), "NameNotAvailable");
    }
  }
  EXPECT_EQ(won, 1);
}

}  // namespace
}  // namespace backend::testing
