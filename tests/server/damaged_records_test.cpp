// Damaged records stop the program at start with exit 1 and a message naming them, never with
// a signal and never by serving from part of them: a garbled page of each table or of an index,
// a truncated file, an empty file beside the secret, a statistic value outside 32 bits.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "backend/store/sqlite.hpp"
#include "tests/server/calls.hpp"
#include "tests/server/server_process.hpp"

namespace server_testing {
namespace {

using backend::store::Database;
using backend::store::Statement;

class DamagedRecords : public backend::testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    settings_.default_country = "SE";
    title_text_ = backend::testing::title_json({{"HighScore", "Max", true}});
    // Every table holds rows: accounts, their statistics, locations and sessions.
    start();
    for (int p = 0; p < 5; ++p) {
      Login player = login("player-" + std::to_string(p));
      post_statistics(player.ticket, {{"HighScore", 10 * p + 1}});
    }
    stop();
    // Everything in the database file itself, so a damaged page is the only copy.
    Database db(records(settings_.data_dir), Database::Mode::ReadWrite);
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  static std::filesystem::path records(const std::filesystem::path& folder) { return folder / "nextcard.db"; }
};

std::int64_t pragma(const std::filesystem::path& file, const std::string& query) {
  Database db(file, Database::Mode::ReadOnly);
  Statement s = db.prepare(query);
  s.step();
  return s.column_int64(0);
}

// Overwrites the root page of `table` (its only page, for one this small) with noise.
void garble_table(const std::filesystem::path& file, const std::string& table) {
  std::int64_t page_size = pragma(file, "PRAGMA page_size");
  std::int64_t root = pragma(file, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'");
  ASSERT_GT(root, 1) << table;
  std::mt19937 noise(static_cast<unsigned>(root));
  std::string garbage(static_cast<std::size_t>(page_size), '\0');
  for (char& byte : garbage) byte = static_cast<char>(noise());
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp((root - 1) * page_size);
  out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  ASSERT_TRUE(out.good());
}

TEST_F(DamagedRecords, ExitOneWithAMessageAndNoSignal) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& file)> damage;
    const char* message_part;
  };
  const std::vector<Case> cases{
      {"AccountsPage", [](const auto& file) { garble_table(file, "accounts"); }, "nextcard.db"},
      {"StatisticsPage", [](const auto& file) { garble_table(file, "statistics"); }, "nextcard.db"},
      {"LocationsPage", [](const auto& file) { garble_table(file, "locations"); }, "nextcard.db"},
      {"SessionsPage", [](const auto& file) { garble_table(file, "sessions"); }, "nextcard.db"},
      // Read by no start-up load, only by the quick check: a login would meet it.
      {"AccountKeyIndexPage", [](const auto& file) { garble_table(file, "sqlite_autoindex_accounts_1"); },
       "are damaged"},
      {"TruncatedFile",
       [](const auto& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); },
       "nextcard.db"},
      {"ZeroLengthFileBesideTheSecret", [](const auto& file) { std::filesystem::resize_file(file, 0); },
       "are missing or empty"},
      {"ValueOutside32Bits",
       [](const auto& file) {
         Database db(file, Database::Mode::ReadWrite);
         db.exec("UPDATE statistics SET value = 4294967338 WHERE value = 41");
       },
       "holds 4294967338, outside the 32-bit range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = dir_.path() / c.name;
    std::filesystem::copy(settings_.data_dir, folder);
    c.damage(records(folder));
    Finished run = run_to_end({"--data-dir", folder.string(), "--listen", "127.0.0.1:0"}, dir_.path());
    EXPECT_FALSE(run.exit.signalled) << "signal " << run.exit.code << ": " << run.err;
    EXPECT_EQ(run.exit.code, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("nextcard-server: cannot start: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message_part), std::string::npos) << run.err;
  }
}

TEST_F(DamagedRecords, TheUndamagedCopyStillStarts) {
  ServerProcess server({"--data-dir", settings_.data_dir.string(), "--listen", "127.0.0.1:0"},
                       dir_.path() / "server.stderr");
  EXPECT_FALSE(server.address().empty()) << server.stderr_text();
}

}  // namespace
}  // namespace server_testing
