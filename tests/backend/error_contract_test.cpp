// The error answers: for each failure its HTTP status, error name and number, and the report
// text a client builds from it; tickets missing, forged and expired; bodies that are no JSON,
// of the wrong types, out of range or too large; paths and methods that are no operation.
#include <algorithm>

#include "tests/backend/contract_fixture.hpp"

namespace backend::testing {
namespace {

// Each case sends one faulty request to a running server and compares the answer with the expected
// status, error name, number and report text. Two tables, one crossing operations with bad tickets
// and one of bad bodies, feed a single parameterised test, which also checks the log and that the
// player's records stayed as they were. Small builder functions make the expected errors, so a
// change of wording is made in one place. The plain tests further down cover what a table row
// cannot hold: exact moments on the test clock, a restart and changed settings. Those settings are
// assigned before start().
enum class Ticket { None, Valid, Forged, Expired };

// The operation is used three times: in the request path, in the expected answer and in the log
// line searched for. It is therefore the bare name, without "/Client/".
struct ErrorCase {
  // Not owned. The characters must outlive the case, which holds for the string literals in the
  // Bodies table and for the static vector in ticket_cases().
  const char* name;
  std::string operation;
  std::string body;  // sent as is
  Ticket ticket;
  ExpectedError expected;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// ContractFixture is already a googletest fixture, as its use with TEST_F below shows.
// WithParamInterface adds only the parameter, where TestWithParam would bring in a second Test
// base.
class ErrorContract : public ContractFixture, public ::testing::WithParamInterface<ErrorCase> {};

// Setup gives the player a known record, then the faulty request is sent, then answer, log and
// record are checked in turn. The log is read before the second login adds lines of its own.
TEST_P(ErrorContract, AnswersTheErrorEnvelope) {
  const ErrorCase& c = GetParam();
  start();
  // Done for Ticket::None too: the player is still needed for the baseline record and for the
  // search of the log.
  Login player = login("device-1");
  // The baseline that must survive. The failing posts carry 99, so a write that slipped through
  // would show.
  post_statistics(player.ticket, {{"HighScore", 5}});
  // Stays empty for Ticket::None, which is how send() is told that there is no ticket.
  std::optional<std::string> ticket;
  switch (c.ticket) {
    case Ticket::None:
      break;
    case Ticket::Valid:
      ticket = player.ticket;
      break;
    case Ticket::Forged:
      // The form of a real ticket, but never issued.
      ticket = std::string(player.ticket.size(), 'a');
      break;
    case Ticket::Expired:
      // The full default life. A ticket is refused from that very moment on, so no extra
      // millisecond is needed.
      clock_.advance(std::chrono::hours(24));
      ticket = player.ticket;
      break;
  }
  // The body goes out through send() as raw text, because several cases are not JSON at all and
  // could not be built as a JSON value.
  HttpResult result = client_->send("POST", "/Client/" + c.operation, c.body, ticket);
  expect_error(result, c.operation, c.expected);
  // The refusal is logged under its operation, with no ticket in the line.
  std::string logged = "op=" + c.operation + " status=" + std::to_string(c.expected.status) +
                       " error=" + c.expected.error + " ";
  std::vector<std::string> lines = log_lines();
  // Exactly one match is wanted, so a refusal that is logged twice fails as well as one not
  // logged. The space that ends the searched text keeps an error name from matching a longer one
  // with the same beginning: "op=GetAccountInfo status=401 error=NotAuthenticated ".
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(logged) != std::string::npos; }),
            1)
      << logged;
  // Looks at every line returned, not just that of the refusal, since the ticket could also leak
  // through the lines of other requests.
  for (const std::string& line : lines) EXPECT_EQ(line.find(player.ticket), std::string::npos) << line;

  // Nothing changed: the player's records are as before.
  Login again = login("device-1");
  // Read with the new ticket, because in the Expired cases the first one no longer works.
  HttpResult profile_now = profile(again.ticket, std::nullopt);
  // Comparing the whole array also catches an added statistic or a raised version. It matters most
  // for PostUnknownStatistic, whose first entry is valid: a post must be stored entirely or not at
  // all.
  EXPECT_EQ(profile_now.json["data"]["PlayerProfile"]["Statistics"],
            json::parse(R"([{"Name":"HighScore","Value":5,"Version":0}])"));
  // Setup never sets a name, so one found here could only come from a refused rename.
  EXPECT_FALSE(profile_now.json["data"]["PlayerProfile"].contains("DisplayName"));
}

// The field appears twice in the detail line, once as its key and once as the start of the
// sentence. For MaxResultsCount the text ends in "MaxResultsCount: MaxResultsCount must be between
// 0 and 100".
ExpectedError invalid(const std::string& operation, const std::string& field, const std::string& text) {
  return {400, "InvalidParams", 1000,
          "/Client/" + operation + ": Invalid input parameters\n" + field + ": " + field + " " + text};
}

// For a request with no ticket at all. A ticket that is present but unknown gets a different name
// and number, see invalid_ticket().
ExpectedError not_authenticated(const std::string& operation) {
  return {401, "NotAuthenticated", 1074,
          "/Client/" + operation + ": This operation needs a session ticket in X-Authorization"};
}

ExpectedError invalid_ticket(const std::string& operation) {
  return {401, "InvalidSessionTicket", 1100, "/Client/" + operation + ": The session ticket is not valid"};
}

// Kept apart from invalid_ticket(): the server still recognises the ticket, and the text tells the
// client that a new login helps.
ExpectedError expired(const std::string& operation) {
  return {401, "ExpiredAuthToken", 1153,
          "/Client/" + operation + ": The session ticket has expired; log in again"};
}

// Unlike invalid(), the field is only the key here and the sentence quotes the statistic:
// "Statistics[1].StatisticName: no statistic named 'Atlantis'".
ExpectedError no_statistic(const std::string& operation, const std::string& field, const std::string& name) {
  return {400, "StatisticNotFound", 1195,
          "/Client/" + operation + ": Statistic not found\n" + field + ": no statistic named '" + name + "'"};
}

// Valid in itself, so that in the ticket cases the ticket is the only fault. The value must differ
// from the 5 posted in setup.
const std::string kPost = R"({"Statistics":[{"StatisticName":"HighScore","Value":99}]})";
const std::string kRename = R"({"DisplayName":"Anna"})";
const std::string kBoard = R"({"StatisticName":"HighScore","MaxResultsCount":10})";

// Every operation that needs a ticket, with a body it would accept.
const std::vector<std::pair<std::string, std::string>> kTicketed{
    {"GetPlayerProfile", "{}"}, {"UpdateUserTitleDisplayName", kRename}, {"UpdatePlayerStatistics", kPost},
    {"GetLeaderboard", kBoard}, {"GetLeaderboardAroundPlayer", kBoard},  {"GetAccountInfo", "{}"},
};

// Crosses the six operations with three bad tickets, which makes 18 cases. It is meant to be
// called once: a second call would append to the same static vector and could move the names that
// earlier cases point to.
std::vector<ErrorCase> ticket_cases() {
  std::vector<ErrorCase> cases;
  static std::vector<std::string> names;  // kept alive for the cases' name pointers
  // Must cover every push below. If the vector grew, its strings would move, and a short string
  // keeps its characters inside itself, so pointers taken earlier would dangle. A fourth case per
  // operation needs a 4 here.
  names.reserve(3 * kTicketed.size());
  for (const auto& [operation, body] : kTicketed) {
    names.push_back(operation + "WithoutTicket");
    cases.push_back({names.back().c_str(), operation, body, Ticket::None, not_authenticated(operation)});
    names.push_back(operation + "WithForgedTicket");
    cases.push_back({names.back().c_str(), operation, body, Ticket::Forged, invalid_ticket(operation)});
    names.push_back(operation + "WithExpiredTicket");
    cases.push_back({names.back().c_str(), operation, body, Ticket::Expired, expired(operation)});
  }
  return cases;
}

// The name function gives readable test names such as GetAccountInfoWithForgedTicket. Googletest
// requires them to be unique within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tickets, ErrorContract, ::testing::ValuesIn(ticket_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Login cases send no ticket and the others a valid one, so the body is the only fault. Limits are
// tried just outside their range: 101 bytes of CustomId, names of 2 and 26 characters, counts of
// -1 and 101. DeeplyNestedJson opens 32000 lists and is well formed, so it must get past the
// parser and be refused for not being an object. An empty CustomId counts as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ErrorContract,
    ::testing::Values(
        ErrorCase{"TruncatedJson", "UpdatePlayerStatistics", R"({"Statistics":[)", Ticket::Valid,
                  invalid("UpdatePlayerStatistics", "body", "is not valid JSON")},
        ErrorCase{"EmptyBody", "GetPlayerProfile", "", Ticket::Valid,
                  invalid("GetPlayerProfile", "body", "is not valid JSON")},
        ErrorCase{"InvalidUtf8", "UpdateUserTitleDisplayName", "{\"DisplayName\":\"\xff\xfe\xfd\"}",
                  Ticket::Valid, invalid("UpdateUserTitleDisplayName", "body", "is not valid JSON")},
        ErrorCase{"LoginNotJson", "LoginWithCustomID", "TitleId=NXC01", Ticket::None,
                  invalid("LoginWithCustomID", "body", "is not valid JSON")},
        ErrorCase{"ListForObject", "GetAccountInfo", "[]", Ticket::Valid,
                  invalid("GetAccountInfo", "body", "must be a JSON object")},
        ErrorCase{"LoginWithoutTitleId", "LoginWithCustomID", R"({"CustomId":"x","CreateAccount":true})",
                  Ticket::None, invalid("LoginWithCustomID", "TitleId", "is required")},
        ErrorCase{"LoginWithNumericCustomId", "LoginWithCustomID", R"({"TitleId":"NXC01","CustomId":7})",
                  Ticket::None, invalid("LoginWithCustomID", "CustomId", "must be a string")},
        ErrorCase{"LoginWithoutCustomId", "LoginWithCustomID", R"({"TitleId":"NXC01","CreateAccount":true})",
                  Ticket::None, invalid("LoginWithCustomID", "CustomId", "is required")},
        ErrorCase{"LoginWithEmptyCustomId", "LoginWithCustomID",
                  R"({"TitleId":"NXC01","CustomId":"","CreateAccount":true})", Ticket::None,
                  invalid("LoginWithCustomID", "CustomId", "is required")},
        ErrorCase{"LoginWithCustomIdOver100Bytes", "LoginWithCustomID",
                  R"({"TitleId":"NXC01","CustomId":")" + std::string(101, 'd') + R"(","CreateAccount":true})",
                  Ticket::None, invalid("LoginWithCustomID", "CustomId", "must be at most 100 bytes")},
        ErrorCase{"DeeplyNestedJson", "GetLeaderboard", std::string(32000, '[') + std::string(32000, ']'),
                  Ticket::Valid, invalid("GetLeaderboard", "body", "must be a JSON object")},
        ErrorCase{"LoginWithTextCreateAccount", "LoginWithCustomID",
                  R"({"TitleId":"NXC01","CustomId":"x","CreateAccount":"true"})", Ticket::None,
                  invalid("LoginWithCustomID", "CreateAccount", "must be true or false")},
        ErrorCase{"LoginToAnotherTitle",
                  "LoginWithCustomID",
                  R"({"TitleId":"OTHER","CustomId":"device-1","CreateAccount":true})",
                  Ticket::None,
                  {400, "InvalidTitleId", 1004, "/Client/LoginWithCustomID: Invalid title id"}},
        ErrorCase{"ProfileWithNumericPlayFabId", "GetPlayerProfile", R"({"PlayFabId":12})", Ticket::Valid,
                  invalid("GetPlayerProfile", "PlayFabId", "must be a string")},
        ErrorCase{"ProfileConstraintAsText", "GetPlayerProfile",
                  R"({"ProfileConstraints":{"ShowStatistics":"yes"}})", Ticket::Valid,
                  invalid("GetPlayerProfile", "ProfileConstraints.ShowStatistics", "must be true or false")},
        ErrorCase{"NumericDisplayName", "UpdateUserTitleDisplayName", R"({"DisplayName":1234})",
                  Ticket::Valid, invalid("UpdateUserTitleDisplayName", "DisplayName", "must be a string")},
        ErrorCase{"MissingDisplayName", "UpdateUserTitleDisplayName", "{}", Ticket::Valid,
                  invalid("UpdateUserTitleDisplayName", "DisplayName", "is required")},
        ErrorCase{"DisplayNameTooShort", "UpdateUserTitleDisplayName", R"({"DisplayName":"Al"})",
                  Ticket::Valid,
                  invalid("UpdateUserTitleDisplayName", "DisplayName", "must be 3 to 25 characters long")},
        ErrorCase{"DisplayNameTooLong", "UpdateUserTitleDisplayName",
                  R"({"DisplayName":"abcdefghijklmnopqrstuvwxyz"})", Ticket::Valid,
                  invalid("UpdateUserTitleDisplayName", "DisplayName", "must be 3 to 25 characters long")},
        ErrorCase{"PostValueAsText", "UpdatePlayerStatistics",
                  R"({"Statistics":[{"StatisticName":"HighScore","Value":"99"}]})", Ticket::Valid,
                  invalid("UpdatePlayerStatistics", "Statistics[0].Value", "must be a 32-bit integer")},
        ErrorCase{
            "PostUnknownStatistic", "UpdatePlayerStatistics",
            R"({"Statistics":[{"StatisticName":"HighScore","Value":99},{"StatisticName":"Atlantis","Value":1}]})",
            Ticket::Valid, no_statistic("UpdatePlayerStatistics", "Statistics[1].StatisticName", "Atlantis")},
        ErrorCase{"LeaderboardOfUnknownStatistic", "GetLeaderboard", R"({"StatisticName":"Atlantis"})",
                  Ticket::Valid, no_statistic("GetLeaderboard", "StatisticName", "Atlantis")},
        ErrorCase{"AroundUnknownStatistic", "GetLeaderboardAroundPlayer", R"({"StatisticName":"Atlantis"})",
                  Ticket::Valid, no_statistic("GetLeaderboardAroundPlayer", "StatisticName", "Atlantis")},
        ErrorCase{"LeaderboardOf101", "GetLeaderboard",
                  R"({"StatisticName":"HighScore","MaxResultsCount":101})", Ticket::Valid,
                  invalid("GetLeaderboard", "MaxResultsCount", "must be between 0 and 100")},
        ErrorCase{"AroundOf101", "GetLeaderboardAroundPlayer",
                  R"({"StatisticName":"HighScore","MaxResultsCount":101})", Ticket::Valid,
                  invalid("GetLeaderboardAroundPlayer", "MaxResultsCount", "must be between 0 and 100")},
        ErrorCase{"LeaderboardOfNegativeCount", "GetLeaderboard",
                  R"({"StatisticName":"HighScore","MaxResultsCount":-1})", Ticket::Valid,
                  invalid("GetLeaderboard", "MaxResultsCount", "must be between 0 and 100")},
        ErrorCase{"LeaderboardFromNegativeStart", "GetLeaderboard",
                  R"({"StatisticName":"HighScore","StartPosition":-1})", Ticket::Valid,
                  invalid("GetLeaderboard", "StartPosition", "must not be negative")},
        ErrorCase{"LeaderboardCountAsText", "GetLeaderboard",
                  R"({"StatisticName":"HighScore","MaxResultsCount":"10"})", Ticket::Valid,
                  invalid("GetLeaderboard", "MaxResultsCount", "must be a 32-bit integer")},
        ErrorCase{"LeaderboardWithoutStatistic", "GetLeaderboard", R"({"MaxResultsCount":10})", Ticket::Valid,
                  invalid("GetLeaderboard", "StatisticName", "is required")},
        ErrorCase{"AroundUnknownPlayer",
                  "GetLeaderboardAroundPlayer",
                  R"({"StatisticName":"HighScore","PlayFabId":"NOSUCHPLAYER"})",
                  Ticket::Valid,
                  {400, "AccountNotFound", 1001, "/Client/GetLeaderboardAroundPlayer: User not found"}},
        ErrorCase{"AccountInfoWithListPlayFabId", "GetAccountInfo", R"({"PlayFabId":["x"]})", Ticket::Valid,
                  invalid("GetAccountInfo", "PlayFabId", "must be a string")}),
    [](const auto& test) { return std::string(test.param.name); });

// A fixture without a parameter, since TEST_F cannot be used with the parameterised ErrorContract.
class ErrorAnswers : public ContractFixture {};

TEST_F(ErrorAnswers, TicketValidUntilItsLifeEnds) {
  start();
  Login player = login("device-1");
  // The last millisecond in which the ticket still works.
  clock_.advance(std::chrono::hours(24) - std::chrono::milliseconds(1));
  EXPECT_EQ(account_info(player.ticket, std::nullopt).status, 200);
  // Now exactly 24 hours after login. The call just served did not prolong the ticket, as its life
  // counts from the login.
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(error_of(account_info(player.ticket, std::nullopt)), "ExpiredAuthToken");
  // Expiry survives a restart; a new login gives a working ticket.
  stop();
  start();
  // The error must still be the expired one. Had the restart forgotten the ticket, the answer
  // would be InvalidSessionTicket.
  EXPECT_EQ(error_of(account_info(player.ticket, std::nullopt)), "ExpiredAuthToken");
  EXPECT_EQ(account_info(login("device-1").ticket, std::nullopt).status, 200);
}

TEST_F(ErrorAnswers, TitleSetsTheTicketLife) {
  // Set before start(), so that the server comes up with this title. Two hours differ from the
  // default of 24, which proves that the setting is used.
  title_text_ = game_title({{"SessionTicketHours", 2}});
  start();
  Login player = login("device-1");
  clock_.advance(std::chrono::hours(1));
  EXPECT_EQ(account_info(player.ticket, std::nullopt).status, 200);
  // Two hours in total, the end of the life set above; as with the default, that moment itself is
  // already too late.
  clock_.advance(std::chrono::hours(1));
  EXPECT_EQ(error_of(account_info(player.ticket, std::nullopt)), "ExpiredAuthToken");
}

TEST_F(ErrorAnswers, BodyOverTheLimit) {
  // A small limit keeps the exact-fit body below short. The expected texts spell out 4096, so they
  // change with it.
  settings_.body_limit = 4096;
  start();
  Login player = login("device-1");
  // A valid request, only too long: the padding is a long display name field it ignores.
  std::string padding(settings_.body_limit, 'x');
  // The padding alone fills the limit, so the JSON around it takes the body over.
  std::string body =
      R"({"Statistics":[{"StatisticName":"HighScore","Value":99}],"Padding":")" + padding + "\"}";
  HttpResult result = client_->send("POST", "/Client/UpdatePlayerStatistics", body, player.ticket);
  expect_error(result, "UpdatePlayerStatistics",
               invalid("UpdatePlayerStatistics", "body", "must be at most 4096 bytes"));
  // Far over the limit, so most of the body is still unsent when the answer comes.
  std::string huge = R"({"Statistics":[],"Padding":")" + std::string(4 << 20, 'x') + "\"}";
  HttpResult huge_result = client_->send("POST", "/Client/UpdatePlayerStatistics", huge, player.ticket);
  expect_error(huge_result, "UpdatePlayerStatistics",
               invalid("UpdatePlayerStatistics", "body", "must be at most 4096 bytes"));
  // At the limit exactly it is served.
  std::string head = R"({"Statistics":[{"StatisticName":"HighScore","Value":7}],"Padding":")";
  // The 2 stands for the closing quote and brace. The head has 67 bytes, so 4096 - 67 - 2 leaves
  // 4027 bytes of padding.
  std::string fitting = head + std::string(settings_.body_limit - head.size() - 2, 'x') + "\"}";
  // Guards the sum above: if it were off, the request would no longer test the boundary.
  ASSERT_EQ(fitting.size(), settings_.body_limit);
  HttpResult ok = client_->send("POST", "/Client/UpdatePlayerStatistics", fitting, player.ticket);
  EXPECT_EQ(ok.status, 200) << ok.body;
  HttpResult board = leaderboard(player.ticket, "HighScore", 0, 10);
  // The 7 comes from the fitting body, where the refused one carried 99, so the request was
  // carried out and not merely answered.
  EXPECT_EQ(board.json["data"]["Leaderboard"][0]["StatValue"], 7);
}

TEST_F(ErrorAnswers, UnknownPathsAndMethods) {
  start();
  Login player = login("device-1");
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    long status;
    std::string message;
  };
  const std::string no_operation = "No such operation; operations are POST /Client/<Operation>";
  // A known operation with the wrong method gets 405, while a path that is no operation gets 404.
  // Paths are case-sensitive. Each request carries a valid ticket and an acceptable JSON object,
  // so only path or method can be the reason.
  for (const Case& c :
       {Case{"unknown operation", "POST", "/Client/DeletePlayer", 404, no_operation},
        Case{"server API", "POST", "/Server/GetLeaderboard", 404, no_operation},
        Case{"lower case", "POST", "/client/getaccountinfo", 404, no_operation},
        Case{"root", "GET", "/", 404, no_operation},
        Case{"GET of an operation", "GET", "/Client/GetAccountInfo", 405, "Operations accept only POST"},
        Case{"PUT of an operation", "PUT", "/Client/UpdatePlayerStatistics", 405,
             "Operations accept only POST"}}) {
    SCOPED_TRACE(c.name);
    HttpResult result = client_->send(c.method, c.path, "{}", player.ticket);
    // The last path segment, which the error text puts after "/Client/" whatever the real prefix
    // was: "/Server/GetLeaderboard" is reported as "/Client/GetLeaderboard". For "/" the segment
    // is empty and the text starts with "/Client/: ".
    std::string last = c.path.substr(c.path.rfind('/') + 1);
    // Both statuses share one error name and number; only status and message tell them apart.
    expect_error(result, last, {c.status, "InvalidParams", 1000, "/Client/" + last + ": " + c.message});
  }
  // A query string does not hide the operation.
  HttpResult with_query = client_->send("POST", "/Client/GetAccountInfo?x=1", "{}", player.ticket);
  EXPECT_EQ(with_query.status, 200) << with_query.body;
}

}  // namespace
}  // namespace backend::testing
