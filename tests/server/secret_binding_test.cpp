// The records and the server secret that keyed their accounts start together or not at all: a
// missing, replaced or stray secret is refused with what to restore, and the records are left
// as they were; records from before the fingerprint adopt the secret they are found with.
#include <gtest/gtest.h>

#include <functional>

#include "backend/store/sqlite.hpp"
#include "tests/server/calls.hpp"

namespace server_testing {
namespace {

using backend::store::Database;
using backend::store::Statement;

class SecretBinding : public backend::testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    title_text_ = backend::testing::title_json({{"HighScore", "Max", true}});
  }

  std::filesystem::path secret_file() const { return settings_.data_dir / "server.secret"; }
  std::filesystem::path records() const { return settings_.data_dir / "nextcard.db"; }

  // The start's refusal, or empty when it started.
  std::string start_refusal() {
    try {
      start();
      return {};
    } catch (const backend::StartError& refused) {
      return refused.what();
    }
  }

  // A folder with a returning player, as a stopped server leaves it.
  Login returning_player() {
    start();
    Login player = login("returning");
    EXPECT_TRUE(player.newly_created);
    post_statistics(player.ticket, {{"HighScore", 42}});
    stop();
    return player;
  }

  void expect_returns(const Login& before) {
    Login again = login("returning");
    EXPECT_FALSE(again.newly_created);
    EXPECT_EQ(again.play_fab_id, before.play_fab_id);
  }
};

TEST_F(SecretBinding, AFreshFolderGetsASecretAndItsFingerprintNotTheSecret) {
  ASSERT_EQ(start_refusal(), "");
  ASSERT_TRUE(std::filesystem::exists(secret_file()));
  EXPECT_TRUE(login("first").newly_created);
  stop();
  Database db(records(), Database::Mode::ReadOnly);
  Statement kept = db.prepare("SELECT fingerprint FROM secret_fingerprint");
  ASSERT_TRUE(kept.step());
  EXPECT_EQ(kept.column_text(0).size(), 32u);
  EXPECT_EQ(kept.column_text(0).find(backend::testing::read_file(secret_file())), std::string::npos);
  EXPECT_FALSE(kept.step());
}

TEST_F(SecretBinding, StartsOnlyWithTheSecretTheAccountsWereMadeUnder) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& data)> change;
    const char* refusal;  // nullptr: starts, and the player returns to the same account
  };
  const std::vector<Case> cases{
      {"NormalRestart", [](const auto&) {}, nullptr},
      {"SecretDeleted", [](const auto& data) { std::filesystem::remove(data / "server.secret"); },
       "is missing"},
      {"SecretReplaced",
       [](const auto& data) { backend::testing::write_file(data / "server.secret", std::string(32, 'k')); },
       "is not the one"},
      {"RecordsDeletedBesideTheSecret",
       [](const auto& data) { std::filesystem::remove(data / "nextcard.db"); }, "are missing or empty"},
      {"OldRecordsWithoutAFingerprint",
       [](const auto& data) {
         Database db(data / "nextcard.db", Database::Mode::ReadWrite);
         db.exec("DROP TABLE secret_fingerprint; UPDATE schema_version SET version = 1");
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(settings_.data_dir);
    Login player = returning_player();
    const auto saved = settings_.data_dir.parent_path() / "saved";
    std::filesystem::remove_all(saved);
    std::filesystem::copy(settings_.data_dir, saved);
    c.change(settings_.data_dir);
    const bool secret_left = std::filesystem::exists(secret_file());
    const std::string secret_now = secret_left ? backend::testing::read_file(secret_file()) : "";

    std::string refusal = start_refusal();
    if (c.refusal == nullptr) {
      ASSERT_EQ(refusal, "");
      expect_returns(player);
      stop();
      continue;
    }
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(settings_.data_dir.string()), std::string::npos) << refusal;
    // Refused before anything was made: no new secret stands in for the missing one.
    ASSERT_EQ(std::filesystem::exists(secret_file()), secret_left);
    if (secret_left) {
      EXPECT_EQ(backend::testing::read_file(secret_file()), secret_now);
    }
    // Put back as it was, the folder starts and the player returns.
    std::filesystem::remove_all(settings_.data_dir);
    std::filesystem::copy(saved, settings_.data_dir);
    ASSERT_EQ(start_refusal(), "");
    expect_returns(player);
    stop();
  }
}

TEST_F(SecretBinding, AnAdoptedSecretGuardsTheNextStart) {
  returning_player();
  {
    Database db(records(), Database::Mode::ReadWrite);
    db.exec("DROP TABLE secret_fingerprint; UPDATE schema_version SET version = 1");
  }
  ASSERT_EQ(start_refusal(), "");
  stop();
  backend::testing::write_file(secret_file(), std::string(32, 'k'));
  EXPECT_NE(start_refusal().find("is not the one"), std::string::npos);
}

}  // namespace
}  // namespace server_testing
