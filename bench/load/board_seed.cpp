/*
 * Fills a data folder's store with numbered players for the benchmarks. seed_board gets the secret
 * and migrates the store first, then writes each player in number order: account, name, location
 * and five statistics. Login key and account identifier depend on the player number alone, so a
 * caller can work them out again without reading the store. Countries and scores are drawn from
 * one seeded generator, and the countries are handed back by player.
 */
#include "board_seed.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <string_view>

#include "backend/auth/crypto.hpp"
#include "backend/store/queries.hpp"
#include "backend/store/schema.hpp"
#include "backend/store/sqlite.hpp"
#include "countries/country_table.hpp"
#include "wire/hex.hpp"

namespace bench_load {
namespace {

// Country of each player: a few countries hold most players, as on a real board.
std::size_t pick_country(std::mt19937_64& rng) {
  // Row k weighs 1/(k + 1), so the first country is drawn about twice as often as the second and
  // four times as often as the fourth.
  static const std::discrete_distribution<std::size_t> weights = [] {
    std::vector<double> w;
    for (std::size_t k = 0; k < countries::kCountryTable.size(); ++k)
      w.push_back(1.0 / static_cast<double>(k + 1));
    return std::discrete_distribution<std::size_t>(w.begin(), w.end());
  }();
  // Drawing is not a const operation on a distribution, so the shared const one is copied for each
  // draw.
  auto copy = weights;
  return copy(rng);
}

}  // namespace

std::string seeded_custom_id(std::int64_t player) { return "load-player-" + std::to_string(player); }

// A bijective mix of the player number, so identifiers look random yet never collide.
std::string seeded_play_fab_id(std::int64_t player) {
  // Each xor-shift and each multiplication by an odd constant can be undone in 64 bits, which is
  // why no two players share a result.
  auto x = static_cast<std::uint64_t>(player);
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(x >> (56 - 8 * i));
  return wire::to_hex(bytes, true);
}

// In big transactions on a connection with a large page cache; the server opens the result
// like any other data folder.
SeededBoard seed_board(const BoardSeed& board) {
  using namespace backend::store;
  std::filesystem::create_directories(board.data_dir);
  std::string secret = backend::auth::load_or_create_secret(board.data_dir / "server.secret");
  Database db(board.data_dir / "nextcard.db", Database::Mode::ReadWrite);
  db.exec("PRAGMA journal_mode = WAL");
  // No waiting for the disk: a power cut may ruin the store, which can be seeded again.
  db.exec("PRAGMA synchronous = OFF");
  db.exec("PRAGMA cache_size = -524288");
  migrate(db);
  WriteQueries writes(db, 0);

  constexpr std::int64_t kChunk = 50'000;
  std::mt19937_64 rng(board.seed);
  // Run scores cluster low with a long tail, so totals spread widely yet tie often.
  std::gamma_distribution<double> run_score(2.0, 25.0);
  SeededBoard seeded;
  seeded.country.reserve(static_cast<std::size_t>(board.players));
  std::int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  for (std::int64_t first = 1; first <= board.players; first += kChunk) {
    // 120,000 players make three chunks: 1 to 50,000, 50,001 to 100,000 and 100,001 to 120,000.
    std::int64_t last = std::min(board.players, first + kChunk - 1);
    db.exec("BEGIN IMMEDIATE");
    for (std::int64_t p = first; p <= last; ++p) {
      AccountRow account =
          writes.create_account(board.title_id, backend::auth::hmac_sha256(secret, seeded_custom_id(p)),
                                seeded_play_fab_id(p), now_ms);
      writes.set_display_name(account.id, "Player" + std::to_string(p));
      // Drawn before the three scores; another order or number of draws gives a different board
      // for the same seed.
      std::size_t country = pick_country(rng);
      seeded.country.push_back(country);
      const countries::CountryRow& row = countries::kCountryTable[country];
      writes.note_location(account.id, row.code, std::nullopt, now_ms);
      std::array<std::int32_t, 3> table{};
      for (std::int32_t& score : table) score = static_cast<std::int32_t>(run_score(rng));
      // Ascending, so draws of 80, 30 and 45 become HighScore1 = 30, HighScore2 = 45, HighScore3 =
      // 80, with a total of 155.
      std::sort(table.begin(), table.end());
      std::int32_t total = table[0] + table[1] + table[2];
      writes.put_statistic(account.id, "HighScore1", table[0], writes.next_sequence());
      writes.put_statistic(account.id, "HighScore2", table[1], writes.next_sequence());
      writes.put_statistic(account.id, "HighScore3", table[2], writes.next_sequence());
      writes.put_statistic(account.id, "HighScore", total, writes.next_sequence());
      writes.put_statistic(account.id, std::string(row.name), total, writes.next_sequence());
    }
    db.exec("COMMIT");
  }
  // Moves the log's content into the database file and cuts the log to zero length.
  db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return seeded;
}

}  // namespace bench_load
