// What the contract tests share beyond the test client: calls of each operation by its wire
// fields, the check of an error answer against its envelope and report text, and a raw TCP
// connection for requests that curl would not send.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/backend/test_client.hpp"

namespace backend::testing {

using nlohmann::json;

// ProfileConstraints with the three flags the game uses.
json shown(bool display_name, bool locations, bool statistics);
json all_shown();

// The title the tests write by default: the five statistics the game posts for one country,
// all Max, and the shipped title's profile options.
std::string game_title(const json& overrides = json::object());

// An error answer as a client sees it: HTTP status, the envelope's fields, and the report text
// that the client builds from it for `operation`.
struct ExpectedError {
  long status;
  std::string error;
  int error_code;
  std::string report;
};
void expect_error(const HttpResult& result, const std::string& operation, const ExpectedError& expected);

class ContractFixture : public ServerFixture {
 protected:
  void SetUp() override;

  HttpResult profile(const std::string& ticket, const std::optional<std::string>& play_fab_id,
                     const json& constraints = all_shown());
  HttpResult rename(const std::string& ticket, const std::string& name);
  HttpResult leaderboard(const std::string& ticket, const std::string& statistic, int start, int count);
  HttpResult around(const std::string& ticket, const std::string& statistic, int count,
                    const std::optional<std::string>& play_fab_id = std::nullopt);
  HttpResult account_info(const std::string& ticket, const std::optional<std::string>& play_fab_id);

  // The PlayFabIds of a leaderboard answer, in order, after checking that its positions run
  // from `first` without gaps and its values never rise.
  std::vector<std::string> board_ids(const HttpResult& result, int first);

  // Players "p0", "p1", ... each logged in and posting one value of `statistic`, in this order.
  std::vector<Login> seed_board(const std::string& statistic, const std::vector<int>& values);
};

// A plain TCP connection to the server for hand-written HTTP.
class RawConnection {
 public:
  explicit RawConnection(const Endpoint& endpoint);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void send(const std::string& bytes);
  // Reads one HTTP response (headers and a Content-Length body); empty when the connection
  // closed first.
  std::string read_response();
  // True when the server has closed the connection (reads end of stream).
  bool closed_by_server();

 private:
  int fd_ = -1;
  std::string pending_;
};

// The status code and JSON body of a raw response text.
long raw_status(const std::string& response);
json raw_json(const std::string& response);

}  // namespace backend::testing
