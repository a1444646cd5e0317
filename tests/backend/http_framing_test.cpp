// Requests whose length a proxy in front and this server could read differently are refused
// with 400 and their connection closed, so no body is ever run as a request of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/backend/raw_http_fixture.hpp"

namespace backend::testing {
namespace {

// What a second request hidden in a body would look like; the handler must never see it.
const std::string kSmuggled = "POST /smuggled HTTP/1.1\r\nHost: test\r\nContent-Length: 0\r\n\r\n";

struct FramingCase {
  const char* name;
  std::string request;
};

void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

class RefusedFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(RefusedFraming, AnswersBadRequestClosesAndRunsNothing) {
  RawHttpServer server;
  RawConnection connection(server.port());
  connection.send(GetParam().request);
  RawConnection::Received answer = connection.until_closed();
  EXPECT_EQ(answer.bytes.rfind("HTTP/1.1 400 ", 0), 0u) << answer.bytes;
  EXPECT_EQ(answer.bytes.find("HTTP/1.1", 1), std::string::npos) << "more than one answer: " << answer.bytes;
  EXPECT_TRUE(answer.closed) << "the connection stayed open";
  EXPECT_TRUE(server.handled().empty()) << server.handled().front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFraming,
    ::testing::Values(
        FramingCase{"GzipOnly", "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: gzip\r\n\r\n" + kSmuggled},
        FramingCase{"IdentityOnly",
                    "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: identity\r\n\r\n" + kSmuggled},
        FramingCase{"ChunkedThenIdentity",
                    "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked, identity\r\n\r\n" + kSmuggled},
        FramingCase{"ChunkedThenIdentityOnTwoLines",
                    "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n"
                    "Transfer-Encoding: identity\r\n\r\n" +
                        kSmuggled},
        FramingCase{"GzipWithContentLength",
                    "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: gzip\r\nContent-Length: " +
                        std::to_string(kSmuggled.size()) + "\r\n\r\n" + kSmuggled},
        FramingCase{"ChunkedAfterContentLength",
                    "POST /first HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "0\r\n\r\n" +
                        kSmuggled},
        FramingCase{"ContentLengthAfterChunked",
                    "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"
                    "0\r\n\r\n" +
                        kSmuggled},
        FramingCase{"FoldedFieldWithSpace",
                    "POST /first HTTP/1.1\r\nHost: test\r\nX-Note: one\r\n two\r\nContent-Length: 0\r\n\r\n" +
                        kSmuggled},
        FramingCase{"FoldedTransferEncodingWithTab",
                    "POST /first HTTP/1.1\r\nHost: test\r\nTransfer-Encoding:\r\n\tchunked\r\n\r\n0\r\n\r\n" +
                        kSmuggled},
        FramingCase{"FoldedFirstField", "POST /first HTTP/1.1\r\n Host: test\r\nContent-Length: 0\r\n\r\n" + kSmuggled}),
    [](const auto& test) { return std::string(test.param.name); });

// The same server runs well-framed requests, pipelined ones included, so the refusals above
// are about framing and nothing else.
TEST(Framing, ChunkedAndPipelinedRequestsAreServed) {
  RawHttpServer server;
  RawConnection connection(server.port());
  connection.send(
      "POST /chunked HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
      "POST /sized HTTP/1.1\r\nHost: test\r\nContent-Length: 3\r\n\r\nabc"
      "GET /last HTTP/1.1\r\nHost: test\r\nX-Note: no fold here\r\nConnection: close\r\n\r\n");
  std::string answers = connection.until_closed().bytes;
  EXPECT_EQ(server.handled(), (std::vector<std::string>{"POST /chunked", "POST /sized", "GET /last"}));
  std::size_t ok = 0;
  for (std::size_t at = answers.find("HTTP/1.1 200 "); at != std::string::npos; at = answers.find("HTTP/1.1 200 ", at + 1))
    ++ok;
  EXPECT_EQ(ok, 3u) << answers;
}

// A chunked body whose last chunk comes a byte at a time: read as any other. (Boost 1.74's chunk parser checks, wrongly, that such a read holds the whole last
// chunk, which stopped a server built with assertions on.)
TEST(Framing, ALastChunkSplitAcrossReadsIsServed) {
  RawHttpServer server;
  RawConnection connection(server.port());
  for (const char* piece : {"POST /split HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n"
                            "Connection: close\r\n\r\n",
                            "0", "\r", "\n", "\r", "\n"}) {
    connection.send(piece);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  const std::string answer = connection.until_closed().bytes;
  EXPECT_EQ(server.handled(), (std::vector<std::string>{"POST /split"}));
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
}

}  // namespace
}  // namespace backend::testing
