#include "backend/store/schema.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "backend/store/sqlite.hpp"

namespace backend::store {
namespace {

// Step i brings version i to version i + 1. Never edit a released step: add one.
constexpr std::array<const char*, kSchemaVersion> kSteps{{
    // Accounts hold a keyed hash of the custom id, never the id itself. Times are Unix ms.
    R"sql(
      CREATE TABLE accounts (
        id INTEGER PRIMARY KEY,
        title TEXT NOT NULL,
        custom_key BLOB NOT NULL,
        play_fab_id TEXT NOT NULL UNIQUE,
        display_name TEXT,
        created_ms INTEGER NOT NULL,
        first_login_ms INTEGER NOT NULL,
        last_login_ms INTEGER NOT NULL,
        UNIQUE (title, custom_key));
      CREATE INDEX accounts_by_display_name ON accounts (title, display_name) WHERE display_name IS NOT NULL;
      -- reached: the write sequence that set the value, which orders ties on a leaderboard.
      CREATE TABLE statistics (
        player INTEGER NOT NULL REFERENCES accounts (id),
        name TEXT NOT NULL,
        value INTEGER NOT NULL,
        reached INTEGER NOT NULL,
        version INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (player, name)) WITHOUT ROWID;
      -- seen: the write sequence of the latest login from the country, for the profile's order.
      CREATE TABLE locations (
        player INTEGER NOT NULL REFERENCES accounts (id),
        country TEXT NOT NULL,
        continent TEXT,
        seen INTEGER NOT NULL,
        seen_ms INTEGER NOT NULL,
        PRIMARY KEY (player, country)) WITHOUT ROWID;
      -- Tickets and entity tokens by their SHA-256 hash; kind 0 is a session ticket, 1 an entity token.
      CREATE TABLE sessions (
        token_hash BLOB PRIMARY KEY,
        player INTEGER NOT NULL REFERENCES accounts (id),
        kind INTEGER NOT NULL,
        expires_ms INTEGER NOT NULL) WITHOUT ROWID;
      CREATE INDEX sessions_by_expiry ON sessions (expires_ms);
    )sql",
    // A keyed hash of a fixed label under the server secret, never the secret itself: a start
    // with another secret would make every returning device a new account, so it is refused.
    R"sql(
      CREATE TABLE secret_fingerprint (fingerprint BLOB NOT NULL);
    )sql",
}};

}  // namespace

int schema_version(Database& db) {
  Statement exists =
      db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
  exists.step();
  if (exists.column_int64(0) == 0) return 0;
  Statement version = db.prepare("SELECT version FROM schema_version");
  return version.step() ? static_cast<int>(version.column_int64(0)) : 0;
}

void migrate(Database& db) {
  db.exec("BEGIN IMMEDIATE");
  try {
    db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = schema_version(db);
    if (version > kSchemaVersion) {
      throw std::runtime_error("database schema version " + std::to_string(version) +
                               " is newer than this server's " + std::to_string(kSchemaVersion));
    }
    for (int step = version; step < kSchemaVersion; ++step) db.exec(kSteps[static_cast<std::size_t>(step)]);
    db.exec("DELETE FROM schema_version");
    db.prepare("INSERT INTO schema_version (version) VALUES (?)").bind(1, std::int64_t{kSchemaVersion}).run();
    db.exec("COMMIT");
  } catch (...) {
    db.exec("ROLLBACK");
    throw;
  }
}

}  // namespace backend::store
