// Requests refused for their path, method or ticket are limited per address as logins are:
// past the allowance they are answered in the throttling form, the address's later refusals
// are counted in one line instead of one line each, and other addresses are still served.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/server/calls.hpp"

namespace server_testing {
namespace {

constexpr int kAllowance = 4;  // refused requests a minute per address

struct RefusedCase {
  const char* name;
  long status;  // the answer within the allowance
  std::function<HttpResult(TestClient&)> send;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const nlohmann::json kEmpty = nlohmann::json::object();

const RefusedCase kCases[] = {
    {"UnknownOperation", 404, [](TestClient& c) { return c.post("/Client/NoSuchOperation", kEmpty); }},
    {"WrongMethod", 405, [](TestClient& c) { return c.send("GET", "/Client/GetAccountInfo", ""); }},
    {"NoTicket", 401, [](TestClient& c) { return call(c, "GetAccountInfo", kEmpty); }},
    {"UnknownTicket", 401,
     [](TestClient& c) { return call(c, "GetAccountInfo", kEmpty, std::string("not-a-ticket")); }},
};

class RefusedRequests : public backend::testing::ServerFixture,
                        public ::testing::WithParamInterface<RefusedCase> {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    title_text_ = backend::testing::title_json(
        {{"HighScore", "Max", true}},
        {{"RateLimits", {{"LoginsPerMinutePerAddress", kAllowance}, {"RequestsPerMinutePerPlayer", 0}}}});
    start();
  }

  std::size_t lines_with(const std::string& part) const {
    std::vector<std::string> lines = log_lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    }));
  }
};

void expect_limited(const HttpResult& result) {
  EXPECT_EQ(result.status, 429) << result.body;
  EXPECT_EQ(result.json.value("code", 0), 429) << result.body;
  EXPECT_EQ(result.json.value("status", ""), "TooManyRequests");
  EXPECT_EQ(result.json.value("error", ""), "APIClientRequestRateLimitExceeded");
  EXPECT_EQ(result.json.value("errorCode", 0), 1199);
  int wait = result.json.value("retryAfterSeconds", 0);
  EXPECT_EQ(wait, 60 / kAllowance) << result.body;
  auto header = result.headers.find("retry-after");
  EXPECT_TRUE(header != result.headers.end() && header->second == std::to_string(wait)) << result.body;
}

TEST_P(RefusedRequests, LimitedPerAddressAndLoggedOnceWhenLimited) {
  const RefusedCase& c = GetParam();
  TestClient noisy(base_url(), "127.0.0.2");
  TestClient other(base_url(), "127.0.0.3");
  for (int i = 0; i < kAllowance; ++i) EXPECT_EQ(c.send(noisy).status, c.status) << i;
  expect_limited(c.send(noisy));

  // Another address keeps its own allowance and is served.
  EXPECT_EQ(c.send(other).status, c.status);
  Login login = log_in(other, "served");
  EXPECT_EQ(server_testing::call(other, "GetAccountInfo", kEmpty, login.ticket).status, 200);
  // The limited address itself is limited in its refusals only.
  Login own = log_in(noisy, "noisy");
  EXPECT_EQ(server_testing::call(noisy, "GetAccountInfo", kEmpty, own.ticket).status, 200);

  // A limited address's further refusals add nothing to the log ...
  std::size_t lines_before = log_lines().size();
  constexpr int kFlood = 300;
  for (int i = 0; i < kFlood; ++i) ASSERT_EQ(c.send(noisy).status, 429) << i;
  EXPECT_EQ(log_lines().size(), lines_before);
  EXPECT_EQ(lines_with("addr=127.0.0.2 duration_us="), static_cast<std::size_t>(kAllowance + 1 + 2));

  // ... until the allowance returns: then one line counts the whole throttled run.
  clock_.advance(std::chrono::seconds(60 / kAllowance));
  EXPECT_EQ(c.send(noisy).status, c.status);
  EXPECT_EQ(lines_with("refused addr=127.0.0.2 limited=" + std::to_string(kFlood + 1) + " "), 1u);
  EXPECT_EQ(log_lines().size(), lines_before + 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedRequests, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace server_testing
