// Connections: keep-alive serves request after request on one connection, and a request that
// is no HTTP, or too large, gets an error answer on its own connection while the server keeps
// serving the others.
#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Builds the whole request text by hand. Content-Length is the body's size in bytes, which is what
// lets the server find the start of the next request on the same connection. There is no
// Connection header, so HTTP/1.1 keeps the connection open by default.
std::string http_post(const std::string& operation, const std::string& body,
                      const std::optional<std::string>& ticket = std::nullopt) {
  std::string request = "POST /Client/" + operation +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json; charset=utf-8\r\n";
  if (ticket) request += "X-Authorization: " + *ticket + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return request;
}

// CreateAccount lets the same body serve for the first login of this device and for later ones.
const std::string kLogin = R"({"TitleId":"NXC01","CustomId":"raw-device","CreateAccount":true})";

class ConnectionContract : public ContractFixture {
 protected:
  // The server still serves: a fresh connection and the test client's own both get answers.
  void expect_serving() {
    // A new socket shows that the server still accepts connections after whatever the test did to
    // the earlier one.
    RawConnection fresh(endpoint_);
    fresh.send(http_post("LoginWithCustomID", kLogin));
    std::string response = fresh.read_response();
    EXPECT_EQ(raw_status(response), 200) << response;
    Login player = login("device-after");
    EXPECT_EQ(account_info(player.ticket, std::nullopt).status, 200);
  }
};

TEST_F(ConnectionContract, SeveralRequestsOnOneConnection) {
  start();
  RawConnection connection(endpoint_);
  connection.send(http_post("LoginWithCustomID", kLogin));
  std::string login_response = connection.read_response();
  ASSERT_EQ(raw_status(login_response), 200) << login_response;
  // The ticket comes from the raw login answer and authorises the later requests on this
  // connection.
  std::string ticket = raw_json(login_response)["data"]["SessionTicket"];

  connection.send(http_post("UpdatePlayerStatistics",
                            R"({"Statistics":[{"StatisticName":"HighScore","Value":3}]})", ticket));
  // Each answer is read before the next request goes out, so a missing or surplus answer shows up
  // at the step that caused it.
  EXPECT_EQ(raw_status(connection.read_response()), 200);
  connection.send(http_post("UpdateUserTitleDisplayName", R"({"DisplayName":"Raw"})", ticket));
  EXPECT_EQ(raw_json(connection.read_response())["data"]["DisplayName"], "Raw");
  // An error answer keeps the connection too.
  connection.send(http_post("GetLeaderboard", R"({"StatisticName":"Atlantis"})", ticket));
  std::string refused = connection.read_response();
  EXPECT_EQ(raw_status(refused), 400) << refused;
  EXPECT_EQ(raw_json(refused)["error"], "StatisticNotFound");
  // Two requests written at once are answered in order.
  connection.send(http_post("GetAccountInfo", "{}", ticket) +
                  http_post("GetLeaderboard", R"({"StatisticName":"HighScore"})", ticket));
  // Both answers may arrive in a single read. read_response() returns the first and holds the
  // remaining bytes for the second call, so the order checked here is the order on the wire.
  std::string first = connection.read_response();
  std::string second = connection.read_response();
  EXPECT_EQ(raw_json(first)["data"]["AccountInfo"]["TitleInfo"]["DisplayName"], "Raw") << first;
  // The 3 is the value posted earlier on this connection.
  EXPECT_EQ(raw_json(second)["data"]["Leaderboard"][0]["StatValue"], 3) << second;
}

// Covers the two ways to ask for a close: the explicit header in HTTP/1.1, and HTTP/1.0, where
// closing is the default. The request must still be answered in full first.
TEST_F(ConnectionContract, ClosesWhenTheClientAsks) {
  start();
  for (const std::string& request :
       {std::string("POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"),
        std::string("POST /Client/LoginWithCustomID HTTP/1.0\r\nHost: x\r\n")}) {
    SCOPED_TRACE(request);
    RawConnection connection(endpoint_);
    // The heads in the list end after a header line, so the length, the blank line and the body
    // can be appended here.
    connection.send(request + "Content-Length: " + std::to_string(kLogin.size()) + "\r\n\r\n" + kLogin);
    std::string response = connection.read_response();
    EXPECT_EQ(raw_status(response), 200) << response;
    EXPECT_TRUE(raw_json(response)["data"]["SessionTicket"].is_string()) << response;
    // Comes after the answer has been read, because closed_by_server() returns false while unread
    // bytes are pending.
    EXPECT_TRUE(connection.closed_by_server());
  }
}

// The bytes are a std::string because some cases are assembled at run time from long runs of
// padding.
struct BadRequest {
  const char* name;
  std::string bytes;
  bool after_a_good_one;  // sent on a connection that has just been served
};

// Keeps failure messages to the case name; otherwise the test framework would print the raw bytes,
// over 65,000 of them in one case.
void PrintTo(const BadRequest& c, std::ostream* out) { *out << c.name; }

class MalformedRequest : public ConnectionContract, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(MalformedRequest, ErrorAnswerThenOthersServed) {
  const BadRequest& c = GetParam();
  start();
  RawConnection connection(endpoint_);
  // Some cases break a connection that has already been served, so the error path is also tried on
  // a reused connection.
  if (c.after_a_good_one) {
    connection.send(http_post("LoginWithCustomID", kLogin));
    ASSERT_EQ(raw_status(connection.read_response()), 200);
  }
  connection.send(c.bytes);
  std::string response = connection.read_response();
  // read_response() gives an empty string when the connection ends first, so this separates a
  // silent close from a wrong answer.
  ASSERT_FALSE(response.empty()) << "the connection closed without an answer";
  EXPECT_EQ(raw_status(response), 400) << response;
  // If the body is no JSON, raw_json() gives null, which the first index below turns into an
  // object; the checks then fail one by one instead of throwing.
  json body = raw_json(response);
  EXPECT_EQ(body["code"], 400) << response;
  EXPECT_EQ(body["status"], "BadRequest") << response;
  EXPECT_EQ(body["error"], "InvalidParams") << response;
  EXPECT_EQ(body["errorCode"], 1000) << response;
  EXPECT_FALSE(body.value("errorMessage", "").empty()) << response;
  // What follows a broken request cannot be framed, so the server ends the connection.
  EXPECT_TRUE(connection.closed_by_server());
  expect_serving();
}

// Each case breaks one part of the framing or passes a size limit. The declared 10,000,000 bytes
// are followed by a single one, so the refusal has to come from the header without waiting for the
// body. The chunked case announces no total: its sizes are hexadecimal, 0x10000 + 0x10 = 65,552
// bytes, so the excess shows only as the chunks arrive.
INSTANTIATE_TEST_SUITE_P(
    Requests, MalformedRequest,
    ::testing::Values(
        BadRequest{"NotHttp", "HELLO SERVER\r\n\r\n", false},
        BadRequest{"NotHttpAfterAGoodOne", "HELLO SERVER\r\n\r\n", true},
        BadRequest{"HeaderWithoutColon", "POST /Client/GetAccountInfo HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n",
                   false},
        BadRequest{"BadContentLength",
                   "POST /Client/GetAccountInfo HTTP/1.1\r\nHost: x\r\nContent-Length: ten\r\n\r\n{}", false},
        BadRequest{
            "BadChunkedBody",
            "POST /Client/GetAccountInfo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\n",
            true},
        BadRequest{"UnknownVersion", "POST /Client/GetAccountInfo HTTP/7.3\r\nHost: x\r\n\r\n", false},
        BadRequest{
            "DeclaredBodyOverTheLimit",
            "POST /Client/UpdatePlayerStatistics HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n{",
            true},
        BadRequest{
            "ChunkedBodyOverTheLimit",
            "POST /Client/UpdatePlayerStatistics HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "10000\r\n" +
                std::string(0x10000, ' ') + "\r\n10\r\n" + std::string(16, ' ') + "\r\n0\r\n\r\n",
            false},
        BadRequest{"HeadersOverTheLimit",
                   "POST /Client/GetAccountInfo HTTP/1.1\r\nHost: x\r\nX-Padding: " +
                       std::string(20000, 'p') + "\r\nContent-Length: 2\r\n\r\n{}",
                   false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConnectionContract, ClientThatHangsUpMidRequest) {
  start();
  {
    // The head promises 200 body bytes but 4 follow. Leaving the inner scope closes the socket, so
    // the server sees the end of the stream in the middle of a body.
    RawConnection connection(endpoint_);
    connection.send("POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nContent-Length: 200\r\n\r\n{\"Ti");
  }
  expect_serving();
}

}  // namespace
}  // namespace backend::testing
