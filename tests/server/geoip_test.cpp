// Logins are placed in the country of their source address, from a MaxMind database written
// for the test; addresses it does not know, and servers without one, use the default country.
#include <gtest/gtest.h>

#include "tests/server/calls.hpp"

#ifndef NEXTCARD_TEST_GEOIP_DB
#error "NEXTCARD_TEST_GEOIP_DB must name the test country database"
#endif

namespace server_testing {
namespace {

class GeoIp : public backend::testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    settings_.geoip_file = NEXTCARD_TEST_GEOIP_DB;
    settings_.default_country = "SE";
  }

  // The second argument sets the local address the client connects from, which is what the server
  // sees as the login's source.
  std::unique_ptr<TestClient> from(const std::string& interface) {
    return std::make_unique<TestClient>(base_url(), interface);
  }
};

TEST_F(GeoIp, LoginsTakeTheCountryOfTheirAddress) {
  start();
  struct Case {
    const char* address;
    const char* country;
    const char* continent;  // empty: the profile has none
  };
  for (const Case& c : {Case{"127.0.0.2", "DE", "EU"}, Case{"127.0.0.3", "FR", "EU"},
                        Case{"127.0.0.20", "JP", "AS"},  // registered country only
                        Case{"127.0.0.1", "SE", ""}, Case{"127.0.0.9", "SE", ""}}) {
    SCOPED_TRACE(c.address);
    auto client = from(c.address);
    // A separate account per address keeps each profile at one location, as the size check below
    // requires.
    Login login = log_in(*client, std::string("player-at-") + c.address);
    nlohmann::json locations = profile(*client, login.ticket)["Locations"];
    ASSERT_EQ(locations.size(), 1u) << locations;
    EXPECT_EQ(locations[0]["CountryCode"], c.country);
    // The default country comes without a continent, and the check accepts either a missing key or
    // a null.
    if (*c.continent != '\0') {
      EXPECT_EQ(locations[0].value("ContinentCode", ""), c.continent);
    } else {
      EXPECT_FALSE(locations[0].contains("ContinentCode") && !locations[0]["ContinentCode"].is_null())
          << locations;
    }
  }
}

TEST_F(GeoIp, EachCountryOnceWithTheMostRecentLast) {
  start();
  std::string ticket;
  // The logins run DE, FR, DE on one account: the third moves DE behind FR instead of adding a
  // second DE, which gives FR, DE.
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.2"}) {
    auto client = from(address);
    ticket = log_in(*client, "traveller").ticket;
  }
  // Reading the profile from an address outside the database adds no SE entry, since only logins
  // record a location.
  auto client = from("127.0.0.1");
  EXPECT_EQ(countries_of(*client, ticket), (std::vector<std::string>{"FR", "DE"}));
}

TEST_F(GeoIp, ForwardedAddressIsBelievedOnlyFromTheTrustedProxy) {
  settings_.trusted_proxy = "127.0.0.5";
  start();
  struct Case {
    const char* peer;
    const char* forwarded;
    const char* country;
  };
  for (const Case& c : {Case{"127.0.0.5", "10.9.9.9, 127.0.0.3", "FR"},  // the proxy's own entry is the last
                        Case{"127.0.0.5", "127.0.0.2", "DE"},
                        Case{"127.0.0.2", "127.0.0.3", "DE"},  // not the proxy: the header is ignored
                        Case{"127.0.0.5", "not-an-address", "SE"}}) {
    SCOPED_TRACE(std::string(c.peer) + " forwarding " + c.forwarded);
    TestClient client(base_url(), c.peer);
    // Peer and header together form the custom id, so every case gets a fresh account with a
    // single country.
    nlohmann::json body = {{"TitleId", "NXC01"},
                           {"CustomId", std::string("via-") + c.peer + c.forwarded},
                           {"CreateAccount", true}};
    HttpResult login = client.send("POST", "/Client/LoginWithCustomID", body.dump(), std::nullopt,
                                   {std::string("X-Forwarded-For: ") + c.forwarded});
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(countries_of(client, login.json["data"]["SessionTicket"]), std::vector<std::string>{c.country});
  }
}

TEST_F(GeoIp, DualStackListenerSeesIpv4ClientsByTheirIpv4Address) {
  // Listening on "::" takes IPv4 connections too, as addresses of the form ::ffff:127.0.0.2;
  // the lookup, the trusted proxy and the log must still see 127.0.0.2.
  settings_.listen_address = "::";
  settings_.trusted_proxy = "127.0.0.5";
  try {
    start();
  } catch (const backend::StartError& e) {
    GTEST_SKIP() << "no IPv6 on this machine: " << e.what();
  }
  // The URL names an IPv4 host explicitly, so the connection reaches the "::" listener in its
  // mapped form.
  const std::string ipv4_url = "http://127.0.0.1:" + std::to_string(endpoint_.port);
  TestClient direct(ipv4_url, "127.0.0.2");
  Login login = log_in(direct, "dual-stack");
  EXPECT_EQ(countries_of(direct, login.ticket), std::vector<std::string>{"DE"});

  TestClient proxy(ipv4_url, "127.0.0.5");
  nlohmann::json body = {{"TitleId", "NXC01"}, {"CustomId", "dual-stack-proxied"}, {"CreateAccount", true}};
  HttpResult proxied = proxy.send("POST", "/Client/LoginWithCustomID", body.dump(), std::nullopt,
                                  {"X-Forwarded-For: 127.0.0.3"});
  ASSERT_EQ(proxied.status, 200) << proxied.body;
  EXPECT_EQ(countries_of(proxy, proxied.json["data"]["SessionTicket"]), std::vector<std::string>{"FR"});

  for (const std::string& line : log_lines()) EXPECT_EQ(line.find("::ffff:"), std::string::npos) << line;
}

TEST_F(GeoIp, WithoutADatabaseEveryLoginIsInTheDefaultCountry) {
  settings_.geoip_file.clear();
  start();
  auto client = from("127.0.0.2");
  Login login = log_in(*client, "no-database");
  EXPECT_EQ(countries_of(*client, login.ticket), std::vector<std::string>{"SE"});
}

TEST_F(GeoIp, MissingOrCorruptDatabaseIsAStartError) {
  std::filesystem::path corrupt = dir_.path() / "corrupt.mmdb";
  // A real database cut short: the metadata marker at its end is gone.
  std::string whole = backend::testing::read_file(NEXTCARD_TEST_GEOIP_DB);
  // Ensures there is a real file to cut, so the half written next is damaged rather than empty.
  ASSERT_GT(whole.size(), 100u);
  backend::testing::write_file(corrupt, whole.substr(0, whole.size() / 2));
  for (const std::filesystem::path& file : {dir_.path() / "absent.mmdb", corrupt}) {
    SCOPED_TRACE(file.string());
    settings_.geoip_file = file;
    // Each file gets its own Server, built here instead of through the fixture's start(), so the
    // error is caught per case and its message can be checked for the path.
    backend::Server server(settings_);
    try {
      server.start();
      ADD_FAILURE() << "started with " << file;
    } catch (const backend::StartError& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace server_testing
