/*
 * Turns short test calls into JSON requests, checks the answers, and speaks plain HTTP over a
 * socket where the test needs control of the bytes. The operation helpers build a body and pass it
 * to the inherited call(), leaving the verdict to the test or to expect_error(). RawConnection
 * gathers received bytes in one buffer and cuts one response off its front at a time, so answers
 * that arrive together are kept apart. raw_status() and raw_json() then read the text it returns.
 * Tests start the server themselves after SetUp(), before any of these calls.
 */
#include "tests/backend/contract_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "wire/envelope.hpp"

namespace backend::testing {

json shown(bool display_name, bool locations, bool statistics) {
  return {{"ShowDisplayName", display_name}, {"ShowLocations", locations}, {"ShowStatistics", statistics}};
}

json all_shown() { return shown(true, true, true); }

// Asking for a statistic outside this list, as the connection tests do with "Atlantis", is
// answered with StatisticNotFound.
std::string game_title(const json& overrides) {
  return title_json({{"HighScore", "Max", true},
                     {"HighScore1", "Max", true},
                     {"HighScore2", "Max", true},
                     {"HighScore3", "Max", true},
                     {"United States", "Max", true},
                     {"Germany", "Max", true}},
                    overrides);
}

// Checks the status, the envelope and the text a client would show, built by the client's own wire
// code. The operation is given without its "/Client/" prefix. A failed ASSERT leaves this function
// but not the calling test.
void expect_error(const HttpResult& result, const std::string& operation, const ExpectedError& expected) {
  EXPECT_EQ(result.status, expected.status) << result.body;
  // value() throws on anything but an object, so this has to come before the field checks.
  ASSERT_TRUE(result.json.is_object()) << result.body;
  EXPECT_EQ(result.json.value("code", 0), expected.status) << result.body;
  // A test that expects a status outside this table fails at the lookup below, so a new status
  // needs an entry here.
  const std::map<long, std::string> status_text{{400, "BadRequest"},       {401, "Unauthorized"},
                                                {403, "Forbidden"},        {404, "NotFound"},
                                                {405, "MethodNotAllowed"}, {429, "TooManyRequests"}};
  auto text = status_text.find(expected.status);
  ASSERT_NE(text, status_text.end()) << "no status text known for " << expected.status;
  EXPECT_EQ(result.json.value("status", ""), text->second) << result.body;
  EXPECT_EQ(result.headers.count("content-type") ? result.headers.at("content-type") : "",
            "application/json; charset=utf-8");
  EXPECT_EQ(result.json.value("error", ""), expected.error) << result.body;
  EXPECT_EQ(result.json.value("errorCode", 0), expected.error_code) << result.body;
  EXPECT_FALSE(result.json.contains("data")) << result.body;
  wire::Reply reply = wire::read_reply(result.status, result.body);
  ASSERT_FALSE(reply.ok) << result.body;
  EXPECT_EQ(wire::error_report("/Client/" + operation, reply.error), expected.report);
}

void ContractFixture::SetUp() {
  ServerFixture::SetUp();
  // Set after the base set-up so that this title is the one in place when the test calls start().
  title_text_ = game_title();
}

HttpResult ContractFixture::profile(const std::string& ticket, const std::optional<std::string>& play_fab_id,
                                    const json& constraints) {
  json body = {{"ProfileConstraints", constraints}};
  // Without an id the field is left out altogether, not sent as null, which asks for the caller's
  // own profile.
  if (play_fab_id) body["PlayFabId"] = *play_fab_id;
  return call("GetPlayerProfile", body, ticket);
}

HttpResult ContractFixture::rename(const std::string& ticket, const std::string& name) {
  return call("UpdateUserTitleDisplayName", {{"DisplayName", name}}, ticket);
}

HttpResult ContractFixture::leaderboard(const std::string& ticket, const std::string& statistic, int start,
                                        int count) {
  return call("GetLeaderboard",
              {{"StatisticName", statistic},
               {"StartPosition", start},
               {"MaxResultsCount", count},
               {"ProfileConstraints", all_shown()}},
              ticket);
}

HttpResult ContractFixture::around(const std::string& ticket, const std::string& statistic, int count,
                                   const std::optional<std::string>& play_fab_id) {
  json body = {{"StatisticName", statistic}, {"MaxResultsCount", count}, {"ProfileConstraints", all_shown()}};
  if (play_fab_id) body["PlayFabId"] = *play_fab_id;
  return call("GetLeaderboardAroundPlayer", body, ticket);
}

HttpResult ContractFixture::account_info(const std::string& ticket,
                                         const std::optional<std::string>& play_fab_id) {
  // A default json value is null; starting from an object makes the body {} when no id is given.
  json body = json::object();
  if (play_fab_id) body["PlayFabId"] = *play_fab_id;
  return call("GetAccountInfo", body, ticket);
}

std::vector<std::string> ContractFixture::board_ids(const HttpResult& result, int first) {
  std::vector<std::string> ids;
  EXPECT_EQ(result.status, 200) << result.body;
  // Tests compare the returned list, so an empty one fails there without indexing into an error
  // answer. EXPECT is used throughout because ASSERT needs a function returning void.
  if (result.status != 200) return ids;
  const json& board = result.json["data"]["Leaderboard"];
  EXPECT_TRUE(board.is_array()) << result.body;
  for (std::size_t i = 0; i < board.size(); ++i) {
    // With first = 5, the third entry (i = 2) must have position 7.
    EXPECT_EQ(board[i]["Position"], first + static_cast<int>(i)) << result.body;
    // Equal neighbours pass, so ties are allowed.
    if (i > 0) {
      EXPECT_LE(board[i]["StatValue"].get<int>(), board[i - 1]["StatValue"].get<int>());
    }
    ids.push_back(board[i]["PlayFabId"]);
  }
  return ids;
}

// The result keeps the order of values: players[i] posted values[i], whatever place that gives on
// the board.
std::vector<Login> ContractFixture::seed_board(const std::string& statistic, const std::vector<int>& values) {
  std::vector<Login> players;
  for (std::size_t i = 0; i < values.size(); ++i) {
    players.push_back(login(std::string("p").append(std::to_string(i))));
    post_statistics(players.back().ticket, {{statistic, values[i]}});
  }
  return players;
}

RawConnection::RawConnection(const Endpoint& endpoint) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) throw std::runtime_error("socket failed");
  // A guard against a server that never answers, so a fault fails the test instead of hanging it.
  timeval guard{30, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  ::inet_pton(AF_INET, endpoint.address.c_str(), &address.sin_addr);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("connect failed");
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

void RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send() may take just part of the bytes, hence the loop. MSG_NOSIGNAL makes a write to a
    // closed connection return an error instead of raising SIGPIPE, which would end the test
    // process.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close early; what it answered is still readable
    sent += static_cast<std::size_t>(n);
  }
}

std::string RawConnection::read_response() {
  char buffer[4096];
  for (;;) {
    std::size_t end = pending_.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::size_t length = 0;
      std::string head = pending_.substr(0, end);
      // Header names ignore case, so two common spellings are tried; with neither present the body
      // counts as empty.
      for (std::string name : {"Content-Length: ", "content-length: "}) {
        if (auto at = head.find(name); at != std::string::npos) {
          length = std::stoul(head.substr(at + name.size()));
        }
      }
      // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a length of 20, the
      // response is 124 bytes; with fewer at hand the loop reads on, and any beyond stay for the
      // next call.
      if (pending_.size() >= end + 4 + length) {
        std::string response = pending_.substr(0, end + 4 + length);
        pending_.erase(0, end + 4 + length);
        return response;
      }
    }
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // End of stream, an error and the 30-second guard all end here. A partial response stays in
    // pending_, so closed_by_server() then returns false.
    if (n <= 0) return {};
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

// recv() returns 0 at an orderly end of stream. A timeout or a reset gives -1 and unread data
// gives 1, and both count as not closed.
bool RawConnection::closed_by_server() {
  if (!pending_.empty()) return false;
  char byte = 0;
  return ::recv(fd_, &byte, 1, 0) == 0;
}

long raw_status(const std::string& response) {
  // "HTTP/1.1 400 Bad Request"
  if (response.size() < 12) return 0;
  // "HTTP/1.1 " takes 9 characters, so the three digits sit at 9 to 11 and the text needs at least
  // 12.
  return std::stol(response.substr(9, 3));
}

json raw_json(const std::string& response) {
  std::size_t end = response.find("\r\n\r\n");
  if (end == std::string::npos) return nullptr;
  // With exceptions turned off, a body that does not parse comes back as a discarded value, which
  // is turned into null for the caller.
  json body = json::parse(response.substr(end + 4), nullptr, false);
  return body.is_discarded() ? json(nullptr) : body;
}

}  // namespace backend::testing
