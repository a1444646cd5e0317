/*
 * Checks how parse_server_options turns arguments, an environment lookup and an optional JSON
 * settings file into settings, a help request or an error. The parse helper wraps a plain map as
 * the environment, so a case sees just the variables it names. Tables of good and bad command
 * lines cover the forms of single options, while the SettingsFile tests write a real file to check
 * which source wins and how its paths are read. Settings are looked at only after the kind is
 * known to be Run.
 */
#include "server_options.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/backend/test_client.hpp"

namespace nextcard_server {
namespace {

using Kind = ParsedOptions::Kind;

// The map moves into the returned lambda, which therefore owns it and stays usable after this
// call. A name that isn't in the map gives nullopt, which keeps an unset variable apart from one
// set to an empty string.
Environment environment_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// Without env the lookup finds nothing, so the result rests on the arguments alone.
ParsedOptions parse(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
  return parse_server_options(args, environment_of(std::move(env)));
}

// One accepted command line with the values it must lead to. The test also expects the data folder
// /srv/d, so each row has to pass that path. In a row without the flag, 0 for port or threads is
// the default.
struct GoodCase {
  const char* name;
  std::vector<std::string> args;
  std::string address;
  unsigned short port;
  unsigned threads;
};

class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, SetsTheSettings) {
  const GoodCase& c = GetParam();
  ParsedOptions parsed = parse(c.args);
  ASSERT_EQ(parsed.kind, Kind::Run) << parsed.error;
  EXPECT_EQ(parsed.options.settings.listen_address, c.address);
  EXPECT_EQ(parsed.options.settings.port, c.port);
  EXPECT_EQ(parsed.options.settings.threads, c.threads);
  EXPECT_EQ(parsed.options.settings.data_dir, "/srv/d");
}

// Brackets around an IPv6 address are stripped: [::1]:0 gives ::1 and port 0. In the last row
// --threads 3 is replaced by the later 5. The row's name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodCommandLine,
    ::testing::Values(
        GoodCase{"OnlyDataDir", {"--data-dir", "/srv/d"}, "127.0.0.1", 0, 0},
        GoodCase{"EqualsForm", {"--data-dir=/srv/d", "--listen=0.0.0.0:8080"}, "0.0.0.0", 8080, 0},
        GoodCase{"Ipv6InBrackets", {"--listen", "[::1]:0", "--data-dir", "/srv/d"}, "::1", 0, 0},
        GoodCase{"HighestPort", {"--data-dir", "/srv/d", "--listen", "10.1.2.3:65535"}, "10.1.2.3", 65535, 0},
        GoodCase{"Threads", {"--data-dir", "/srv/d", "--threads", "8"}, "127.0.0.1", 0, 8},
        GoodCase{"LaterFlagWins",
                 {"--threads", "3", "--data-dir", "/srv/d", "--threads", "5"},
                 "127.0.0.1",
                 0,
                 5}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ServerOptions, EveryOtherSettingFromItsFlag) {
  ParsedOptions parsed = parse({"--data-dir", "d", "--title", "t.json", "--geoip", "g.mmdb",
                                "--default-country", "DE", "--trusted-proxy", "::1", "--ticket-hours", "48",
                                "--durability", "normal", "--body-limit", "2048", "--log", "server.log"});
  ASSERT_EQ(parsed.kind, Kind::Run) << parsed.error;
  const backend::Settings& s = parsed.options.settings;
  // A relative path from a flag stays as written; one from a settings file is joined to that
  // file's folder, as a test further down shows.
  EXPECT_EQ(s.title_file, "t.json");
  EXPECT_EQ(s.geoip_file, "g.mmdb");
  EXPECT_EQ(s.default_country, "DE");
  EXPECT_EQ(s.trusted_proxy, "::1");
  EXPECT_EQ(s.ticket_hours, 48);
  EXPECT_EQ(s.durability, backend::store::Durability::Normal);
  EXPECT_EQ(s.body_limit, 2048u);
  EXPECT_EQ(parsed.options.log_file, "server.log");
}

// One refused command line, with the variables set for it and a piece of text its error must
// contain.
struct BadCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::string error_part;  // the error must name the culprit
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, FailsNamingTheCulprit) {
  const BadCase& c = GetParam();
  ParsedOptions parsed = parse(c.args, c.env);
  ASSERT_EQ(parsed.kind, Kind::Error);
  EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << parsed.error;
}

// Each row other than NoDataDir passes --data-dir, so that a missing folder can't be the error
// that is found. Port 65536 is one above the highest accepted. A bad value from the environment
// must be reported under its variable's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadCase{"NoDataDir", {}, {}, "--data-dir"},
        BadCase{"UnknownFlag", {"--data-dir", "d", "--prot", "1"}, {}, "--prot"},
        BadCase{"Positional", {"--data-dir", "d", "extra"}, {}, "\"extra\""},
        BadCase{"MissingValue", {"--data-dir", "d", "--threads"}, {}, "--threads needs a value"},
        BadCase{"PortTooLarge", {"--data-dir", "d", "--listen", "127.0.0.1:65536"}, {}, "65536"},
        BadCase{"NoPort", {"--data-dir", "d", "--listen", "127.0.0.1"}, {}, "ADDRESS:PORT"},
        BadCase{"EmptyPort", {"--data-dir", "d", "--listen", "127.0.0.1:"}, {}, "port"},
        BadCase{"Ipv6WithoutBrackets", {"--data-dir", "d", "--listen", "::1:80"}, {}, "brackets"},
        BadCase{"HostName", {"--data-dir", "d", "--listen", "localhost:80"}, {}, "localhost"},
        BadCase{"BadIpv6", {"--data-dir", "d", "--listen", "[::g]:80"}, {}, "::g"},
        BadCase{"ThreadsNotANumber", {"--data-dir", "d", "--threads", "two"}, {}, "--threads"},
        BadCase{"ThreadsNegative", {"--data-dir", "d", "--threads", "-1"}, {}, "--threads"},
        BadCase{"LowerCaseCountry", {"--data-dir", "d", "--default-country", "de"}, {}, "--default-country"},
        BadCase{"ProxyNotAnAddress",
                {"--data-dir", "d", "--trusted-proxy", "proxy.local"},
                {},
                "--trusted-proxy"},
        BadCase{"ZeroTicketHours", {"--data-dir", "d", "--ticket-hours", "0"}, {}, "--ticket-hours"},
        BadCase{"UnknownDurability", {"--data-dir", "d", "--durability", "sometimes"}, {}, "--durability"},
        BadCase{"TinyBodyLimit", {"--data-dir", "d", "--body-limit", "10"}, {}, "--body-limit"},
        BadCase{"NoConnectionsAllowed", {"--data-dir", "d", "--max-connections", "0"}, {}, "--max-connections"},
        BadCase{"PerAddressNotANumber",
                {"--data-dir", "d"},
                {{"NEXTCARD_MAX_CONNECTIONS_PER_ADDRESS", "lots"}},
                "NEXTCARD_MAX_CONNECTIONS_PER_ADDRESS"},
        BadCase{"BadEnvironment", {"--data-dir", "d"}, {{"NEXTCARD_THREADS", "many"}}, "NEXTCARD_THREADS"},
        BadCase{"MissingSettingsFile",
                {"--data-dir", "d", "--config", "/nonexistent/settings.json"},
                {},
                "/nonexistent/settings.json"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ServerOptions, HelpWinsOverEverythingElse) {
  // The bad thread count comes first and would be an error by itself, and no data folder is given,
  // yet help still wins.
  EXPECT_EQ(parse({"--threads", "x", "--help"}).kind, Kind::Help);
  EXPECT_EQ(parse({"-h"}).kind, Kind::Help);
}

TEST(ServerOptions, HelpListsEveryFlagWithItsVariableAndDefault) {
  std::string usage = server_usage();
  // Looks for parts instead of comparing the whole text, so the layout of the help may change
  // while these names and defaults stay checked.
  for (const char* part :
       {"--listen ADDRESS:PORT", "NEXTCARD_LISTEN", "127.0.0.1:0", "--data-dir", "--title", "--threads",
        "--geoip", "--default-country", "--trusted-proxy", "--ticket-hours", "--durability", "--body-limit",
        "--log", "--max-connections N", "NEXTCARD_MAX_CONNECTIONS", "--max-connections-per-address N",
        "NEXTCARD_MAX_CONNECTIONS_PER_ADDRESS", "--config", "NEXTCARD_CONFIG", "Precedence"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  backend::testing::TempDir dir_;

  // Returns the path as a string, ready to follow --config. The file name is fixed, so one test
  // can't hold two settings files at once.
  std::string write(const std::string& text) {
    std::filesystem::path file = dir_.path() / "settings.json";
    backend::testing::write_file(file, text);
    return file.string();
  }
};

TEST_F(SettingsFile, FlagsBeatEnvironmentWhichBeatsTheFile) {
  std::string file = write(R"({"data-dir": "/from/file", "threads": 2, "listen": "127.0.0.1:1000",
                               "default-country": "FR"})");
  // Each source gives a different thread count, 2, 5 and 7, so the result tells which one was
  // used. No --data-dir is passed: the file's value satisfies the required option.
  ParsedOptions parsed = parse({"--config", file, "--threads", "7"},
                               {{"NEXTCARD_THREADS", "5"}, {"NEXTCARD_LISTEN", "127.0.0.1:2000"}});
  ASSERT_EQ(parsed.kind, Kind::Run) << parsed.error;
  EXPECT_EQ(parsed.options.settings.threads, 7u);             // flag over environment and file
  EXPECT_EQ(parsed.options.settings.port, 2000);              // environment over file
  EXPECT_EQ(parsed.options.settings.data_dir, "/from/file");  // file alone
  EXPECT_EQ(parsed.options.settings.default_country, "FR");
}

TEST_F(SettingsFile, ConnectionCapsFromFlagEnvironmentOrFileElseTheDefaults) {
  ParsedOptions defaults = parse({"--data-dir", "d"});
  ASSERT_EQ(defaults.kind, Kind::Run) << defaults.error;
  EXPECT_EQ(defaults.options.settings.connections.max_connections, 4096u);
  EXPECT_EQ(defaults.options.settings.connections.max_per_address, 128u);

  // One cap is a JSON number and the other a string of digits; both forms are accepted.
  std::string file = write(R"({"data-dir": "d", "max-connections": 900, "max-connections-per-address": "30"})");
  ParsedOptions from_file = parse({"--config", file});
  ASSERT_EQ(from_file.kind, Kind::Run) << from_file.error;
  EXPECT_EQ(from_file.options.settings.connections.max_connections, 900u);
  EXPECT_EQ(from_file.options.settings.connections.max_per_address, 30u);

  // The caps are settled one by one: the first goes from 900 in the file to 700 from the
  // environment, the second from 30 to 6 and then to the flag's 5.
  ParsedOptions overridden = parse({"--config", file, "--max-connections-per-address", "5"},
                                   {{"NEXTCARD_MAX_CONNECTIONS", "700"}, {"NEXTCARD_MAX_CONNECTIONS_PER_ADDRESS", "6"}});
  ASSERT_EQ(overridden.kind, Kind::Run) << overridden.error;
  EXPECT_EQ(overridden.options.settings.connections.max_connections, 700u);  // environment over file
  EXPECT_EQ(overridden.options.settings.connections.max_per_address, 5u);    // flag over both
}

TEST_F(SettingsFile, NamedByTheEnvironmentWithPathsFromItsFolder) {
  std::string file = write(R"({"data-dir": "records", "title": "/etc/title.json"})");
  // No arguments at all: the file is found through its variable and supplies the required data
  // folder.
  ParsedOptions parsed = parse({}, {{"NEXTCARD_CONFIG", file}});
  ASSERT_EQ(parsed.kind, Kind::Run) << parsed.error;
  // The relative path is joined to the folder that holds the settings file, while the absolute
  // title path is kept as it is.
  EXPECT_EQ(parsed.options.settings.data_dir, dir_.path() / "records");
  EXPECT_EQ(parsed.options.settings.title_file, "/etc/title.json");
}

TEST_F(SettingsFile, BadFilesFailNamingFileAndKey) {
  struct Case {
    const char* text;
    const char* error_part;
  };
  // Covers text that doesn't parse, a top level that isn't an object, an unknown key, and values
  // of a wrong type or range. The port has no key of its own because it is part of listen.
  for (const Case& c : {Case{"{not json", "not valid JSON"}, Case{"[1, 2]", "JSON object"},
                        Case{R"({"data-dir": "d", "port": 80})", "\"port\""},
                        Case{R"({"data-dir": "d", "threads": "lots"})", "threads"},
                        Case{R"({"data-dir": "d", "threads": -2})", "threads"},
                        Case{R"({"data-dir": 5})", "data-dir: must be a string"}}) {
    std::string file = write(c.text);
    ParsedOptions parsed = parse({"--config", file});
    ASSERT_EQ(parsed.kind, Kind::Error) << c.text;
    EXPECT_NE(parsed.error.find(file), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace nextcard_server
