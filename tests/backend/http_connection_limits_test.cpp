// Caps on open connections, overall and per peer address, and the deadline of a new
// connection's first request.
#include <gtest/gtest.h>

#include <memory>

#include "tests/backend/raw_http_fixture.hpp"

namespace backend::testing {
namespace {

using std::chrono::milliseconds;

bool served(RawConnection& connection) {
  connection.send(get_request("/ping"));
  return connection.until_text("ok").bytes.find("HTTP/1.1 200") != std::string::npos;
}

// Closed by the server without a byte of answer.
bool turned_away(RawConnection& connection) {
  connection.send(get_request("/ping"));
  RawConnection::Received received = connection.until_closed();
  return received.closed && received.bytes.empty();
}

TEST(ConnectionCaps, OverEitherCapTheConnectionClosesUnanswered) {
  http::ConnectionLimits limits;
  limits.max_connections = 3;
  limits.max_per_address = 2;
  RawHttpServer server(limits);

  RawConnection first(server.port(), "127.0.0.1");
  RawConnection second(server.port(), "127.0.0.1");
  ASSERT_TRUE(served(first));
  ASSERT_TRUE(served(second));
  RawConnection third_from_same(server.port(), "127.0.0.1");
  EXPECT_TRUE(turned_away(third_from_same)) << "per-address cap";

  RawConnection other(server.port(), "127.0.0.2");
  EXPECT_TRUE(served(other)) << "another address has its own allowance";
  RawConnection over_total(server.port(), "127.0.0.3");
  EXPECT_TRUE(turned_away(over_total)) << "overall cap";

  // The open connections still work, and a closed one gives its place back.
  EXPECT_TRUE(served(first));
  second.close();
  bool replaced = false;
  for (int attempt = 0; attempt < 50 && !replaced; ++attempt) {
    RawConnection again(server.port(), "127.0.0.1");
    replaced = served(again);
    if (!replaced) std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_TRUE(replaced);
}

TEST(ConnectionDeadlines, ASilentNewConnectionClosesLongBeforeTheIdleDeadline) {
  http::ConnectionLimits limits;
  limits.first_request_timeout = milliseconds(300);
  limits.idle_timeout = std::chrono::seconds(60);
  RawHttpServer server(limits);

  RawConnection silent(server.port());
  auto started = std::chrono::steady_clock::now();
  RawConnection::Received received = silent.until_closed(std::chrono::seconds(10));
  EXPECT_TRUE(received.closed) << "still open after 10 s";
  EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(250));

  // Half a header is no request either.
  RawConnection slow(server.port());
  slow.send("GET /ping HTTP/1.1\r\nHost: te");
  EXPECT_TRUE(slow.until_closed(std::chrono::seconds(10)).closed);

  // A connection that has been served waits the idle time for its next request.
  RawConnection kept(server.port());
  ASSERT_TRUE(served(kept));
  std::this_thread::sleep_for(milliseconds(800));
  EXPECT_TRUE(served(kept));
  EXPECT_EQ(server.handled().size(), 2u);
}

}  // namespace
}  // namespace backend::testing
