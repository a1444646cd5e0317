// The nextcard-server program as an operator meets it: the listening line, settings from flags,
// environment and file, exit codes for bad settings and failed starts, and a clean stop.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/server/calls.hpp"
#include "tests/server/server_process.hpp"

namespace server_testing {
namespace {

using backend::testing::TempDir;
using backend::testing::write_file;

// Each test gets a new fixture object and so a fresh folder. The members are initialised in the
// order they are declared, so dir_ must stay first: data_ and err_ are built from its path.
class Program : public ::testing::Test {
 protected:
  TempDir dir_;
  // Only a path: the folder is not created here, which lets a test tell whether the program made
  // it.
  std::string data_ = (dir_.path() / "data").string();
  std::filesystem::path err_ = dir_.path() / "server.stderr";

  // Writes a valid title into dir_ and returns its path for --title. The file name is fixed, and
  // the settings file test relies on it.
  std::string title() {
    std::filesystem::path file = dir_.path() / "title.json";
    write_file(file, backend::testing::title_json({{"HighScore", "Max", true}}));
    return file.string();
  }
};

TEST_F(Program, HelpGoesToStandardOutputAndExitsZero) {
  Finished run = run_to_end({"--help"}, dir_.path());
  EXPECT_EQ(run.exit.code, 0);
  EXPECT_FALSE(run.exit.signalled);
  EXPECT_NE(run.out.find("--data-dir"), std::string::npos);
  EXPECT_NE(run.out.find("NEXTCARD_LISTEN"), std::string::npos);
}

// Exit code 2 stands for settings that can't be accepted as given; 1 is for a start that fails
// later, as in the next test.
TEST_F(Program, BadSettingsExitTwoWithTheCulpritAndTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* error_part;
  };
  // In turn: a port above 65535, a flag that doesn't exist, and a command line without the data
  // folder it needs. The second member of a case is the text the error has to name.
  for (const Case& c :
       {Case{{"--data-dir", data_, "--listen", "127.0.0.1:99999"}, "--listen"},
        Case{{"--data-dir", data_, "--bogus"}, "--bogus"}, Case{{"--listen", "127.0.0.1:0"}, "--data-dir"}}) {
    Finished run = run_to_end(c.args, dir_.path());
    EXPECT_EQ(run.exit.code, 2) << run.err;
    EXPECT_NE(run.err.find(c.error_part), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // The first two runs name this folder, so its absence shows that the settings were refused
    // before anything was created.
    EXPECT_FALSE(std::filesystem::exists(data_));
  }
}

// Here the command line itself is well formed, but something it points to can't be used. Each run
// must end by itself with code 1, and its message must name the thing at fault.
TEST_F(Program, StartErrorsExitOneWithAClearMessage) {
  std::filesystem::path corrupt_title = dir_.path() / "corrupt-title.json";
  // This is valid JSON with an unknown aggregation, so the failure has to come from checking the
  // value, and the message must name the field as well as the file.
  write_file(corrupt_title,
             R"({"TitleId": "NXC01", "Statistics": [{"Name": "HighScore", "Aggregation": "Most"}]})");
  std::filesystem::path corrupt_geoip = dir_.path() / "corrupt.mmdb";
  write_file(corrupt_geoip, std::string(4096, 'x'));
  std::filesystem::path blocker = dir_.path() / "a-file";
  // A plain file in the place of a parent folder: no data folder can be created below it.
  write_file(blocker, "not a folder");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> error_parts;
  };
  std::vector<Case> cases{
      {"MissingTitle", {"--data-dir", data_, "--title", (dir_.path() / "none.json").string()}, {"none.json"}},
      {"CorruptTitle",
       {"--data-dir", data_, "--title", corrupt_title.string()},
       {"corrupt-title.json", "Aggregation"}},
      {"MissingGeoip",
       {"--data-dir", data_, "--geoip", (dir_.path() / "none.mmdb").string()},
       {"geoip", "none.mmdb"}},
      {"CorruptGeoip", {"--data-dir", data_, "--geoip", corrupt_geoip.string()}, {"geoip", "corrupt.mmdb"}},
      {"DataDirIsAFile", {"--data-dir", (blocker / "data").string()}, {"a-file"}},
      {"AddressNotOurs", {"--data-dir", data_, "--listen", "192.0.2.1:0"}, {"cannot listen on 192.0.2.1:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Finished run = run_to_end(c.args, dir_.path());
    EXPECT_FALSE(run.exit.signalled);
    EXPECT_EQ(run.exit.code, 1) << run.err;
    EXPECT_NE(run.err.find("nextcard-server: cannot start: "), std::string::npos) << run.err;
    for (const std::string& part : c.error_parts) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    // Whoever starts the program waits for the listening line on standard output, so a failed
    // start must leave that stream empty.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(Program, PortInUseIsAStartError) {
  ServerProcess first({"--data-dir", data_}, err_);
  std::string address = first.address();
  ASSERT_FALSE(address.empty()) << first.stderr_text();
  // The second server gets a data folder of its own. With the same folder it could be refused for
  // the folder in use, and the test would say nothing about the port.
  Finished second =
      run_to_end({"--data-dir", (dir_.path() / "other").string(), "--listen", address}, dir_.path());
  EXPECT_EQ(second.exit.code, 1) << second.err;
  EXPECT_NE(second.err.find("cannot listen on " + address), std::string::npos) << second.err;
}

// SIGKILL leaves the first server no chance to clean up, so the third start also shows that a hold
// on the folder ends with its process.
TEST_F(Program, ASecondServerOnTheSameDataDirDoesNotStart) {
  ServerProcess first({"--data-dir", data_}, err_);
  ASSERT_FALSE(first.address().empty()) << first.stderr_text();
  Finished second = run_to_end({"--data-dir", data_}, dir_.path());
  EXPECT_EQ(second.exit.code, 1) << second.err;
  EXPECT_NE(second.err.find("is in use by another nextcard-server"), std::string::npos) << second.err;
  // Once the first is gone, killed or not, the folder is free again.
  first.signal(SIGKILL);
  // The third server may only start after the first has really ended; without this wait it could
  // still find the folder held.
  first.wait();
  ServerProcess third({"--data-dir", data_}, err_);
  EXPECT_FALSE(third.address().empty()) << third.stderr_text();
}

TEST_F(Program, PrintsExactlyOneListeningLineAndServesThere) {
  ServerProcess server({"--data-dir", data_, "--title", title(), "--listen", "127.0.0.1:0"}, err_);
  std::string address = server.address();
  // With a start position of 0, rfind matches at the very beginning or not at all, which makes
  // this a prefix check.
  ASSERT_NE(address.rfind("127.0.0.1:", 0), std::string::npos) << server.first_line();
  // Port 0 asks the system for a free port. The line must show the port that was chosen, as a
  // client can't connect to port 0.
  EXPECT_NE(address, "127.0.0.1:0");
  TestClient client("http://" + address);
  Login login = log_in(client, "one-line");
  EXPECT_FALSE(login.ticket.empty());
  // The signal has to come before the read below: standard output reaches its end only when the
  // server exits, so reading first would wait on a running server.
  server.signal(SIGTERM);
  // The rest of standard output, up to the end: nothing after the one line.
  EXPECT_EQ(server.all_output(), "");
  EXPECT_EQ(server.wait().code, 0);
}

// Tries a real bind, because a machine can allow IPv6 sockets and still have no loopback address
// for them.
bool ipv6_loopback_available() {
  int fd = socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // The empty braces zero the whole structure, so the port is 0 and the probe can't collide with
  // one in use.
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

TEST_F(Program, ListensOnIpv6InBrackets) {
  if (!ipv6_loopback_available()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  ServerProcess server({"--data-dir", data_, "--title", title(), "--listen", "[::1]:0"}, err_);
  std::string address = server.address();
  // The brackets keep the colons of the address apart from the one before the port, so the printed
  // text can go into a URL unchanged.
  ASSERT_EQ(address.rfind("[::1]:", 0), 0u) << server.first_line() << server.stderr_text();
  TestClient client("http://" + address);
  EXPECT_FALSE(log_in(client, "over-ipv6").ticket.empty());
}

TEST_F(Program, SettingsFromFileAndEnvironmentReachTheServer) {
  // The file names the folder and a country the environment overrides; the flag's port wins
  // over the environment's.
  std::filesystem::path settings = dir_.path() / "settings.json";
  // Both paths are relative. The check at the end of the test expects the data folder beside this
  // settings file.
  write_file(settings,
             nlohmann::json{{"data-dir", "data"}, {"title", "title.json"}, {"default-country", "FR"}}.dump());
  // Called for the file it writes; its name is the one the settings file gives as the title.
  title();
  // Port 1 is normally closed to ordinary users, so if the environment won over the flag, the
  // start would normally fail.
  ServerProcess server({"--config", settings.string(), "--listen", "127.0.0.1:0"}, err_,
                       {"NEXTCARD_DEFAULT_COUNTRY=SE", "NEXTCARD_LISTEN=127.0.0.1:1"});
  std::string address = server.address();
  ASSERT_FALSE(address.empty()) << server.stderr_text();
  TestClient client("http://" + address);
  Login login = log_in(client, "configured");
  // No country database is set up here, so the login takes the default country: SE from the
  // environment, where the file says FR.
  EXPECT_EQ(countries_of(client, login.ticket), std::vector<std::string>{"SE"});
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "data" / "nextcard.db"));
}

TEST_F(Program, RequestLogGoesToTheLogFileWithoutCredentials) {
  std::filesystem::path log = dir_.path() / "requests.log";
  ServerProcess server({"--data-dir", data_, "--title", title(), "--log", log.string()}, err_);
  std::string address = server.address();
  ASSERT_FALSE(address.empty()) << server.stderr_text();
  TestClient client("http://" + address);
  Login login = log_in(client, "logged-device-id");
  call(client, "GetAccountInfo", nlohmann::json::object(), login.ticket);
  server.signal(SIGTERM);
  // The log is read only after the server has ended, so that lines still on their way are in the
  // file.
  ASSERT_EQ(server.wait().code, 0);

  std::string lines = backend::testing::read_file(log);
  EXPECT_NE(lines.find("op=LoginWithCustomID status=200"), std::string::npos) << lines;
  EXPECT_NE(lines.find("op=GetAccountInfo status=200"), std::string::npos) << lines;
  EXPECT_NE(lines.find("ranks: loaded"), std::string::npos) << lines;
  // With a log file set, the request lines go there instead of to standard error, not to both.
  EXPECT_EQ(server.stderr_text().find("request id="), std::string::npos) << server.stderr_text();
  // The custom ID and the session ticket each let their holder act as the player, so neither may
  // appear in either output.
  for (const std::string& text : {lines, server.stderr_text()}) {
    EXPECT_EQ(text.find("logged-device-id"), std::string::npos);
    EXPECT_EQ(text.find(login.ticket), std::string::npos);
  }
}

// Runs the same stop test once for each signal, with the folder and title of Program.
class StopSignal : public Program, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, StopsCleanlyKeepingTheWrites) {
  std::vector<std::string> args{"--data-dir", data_, "--title", title()};
  // Declared outside the block because the ticket from the first server is used again on the
  // second: it has to survive the restart.
  Login login;
  {
    ServerProcess server(args, err_);
    std::string address = server.address();
    ASSERT_FALSE(address.empty()) << server.stderr_text();
    TestClient client("http://" + address);
    login = log_in(client, "stopping");
    HttpResult posted =
        call(client, "UpdatePlayerStatistics",
             {{"Statistics", {{{"StatisticName", "HighScore"}, {"Value", 31}}}}}, login.ticket);
    ASSERT_EQ(posted.status, 200) << posted.body;
    server.signal(GetParam());
    Exit exit = server.wait();
    // False means that the program handled the signal and returned by itself; the signal's default
    // action would have ended it as signalled.
    EXPECT_FALSE(exit.signalled);
    EXPECT_EQ(exit.code, 0);
    EXPECT_NE(server.stderr_text().find("server: stopped after"), std::string::npos) << server.stderr_text();
  }
  // The block above has ended the first server, so the folder is free for this one.
  ServerProcess again(args, err_);
  std::string address = again.address();
  ASSERT_FALSE(address.empty()) << again.stderr_text();
  TestClient client("http://" + address);
  // The first server answered 200 for this value, so it must still be there after the stop.
  EXPECT_EQ(statistics_of(client, login.ticket)["HighScore"], 31);
}

// The names end up in the test's full name, such as
// Signals/StopSignal.StopsCleanlyKeepingTheWrites/Sigint.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& test) { return test.param == SIGINT ? "Sigint" : "Sigterm"; });

}  // namespace
}  // namespace server_testing
