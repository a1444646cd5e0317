/*
 * Runs the store's SQL through prepared statements and keeps the statistic values of recent
 * batches in memory. A statement is reset and bound before each use, and reset again where a read
 * stops on a row, since in SQLite an unfinished SELECT keeps its read transaction open. Writing a
 * statistic changes the row first and then the pending values, which take it only between
 * begin_batch and end_batch. A failed job or batch is unwound from an undo list; a committed
 * batch's values stay findable until forget drops them.
 */
#include "backend/store/queries.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace backend::store {
namespace {

// account_from reads these columns by position, so a change to the order here must be made there
// too.
constexpr const char* kAccountColumns =
    "id, play_fab_id, display_name, created_ms, first_login_ms, last_login_ms";

AccountRow account_from(const Statement& row) {
  AccountRow account;
  account.id = row.column_int64(0);
  account.play_fab_id = row.column_text(1);
  account.display_name = row.column_optional_text(2);
  account.created_ms = row.column_int64(3);
  account.first_login_ms = row.column_int64(4);
  account.last_login_ms = row.column_int64(5);
  return account;
}

// Expects a bound statement and reads at most one row. The row is copied out before the reset,
// because SQLite's column values do not outlive it.
std::optional<AccountRow> one_account(Statement& statement) {
  if (!statement.step()) return std::nullopt;
  AccountRow account = account_from(statement);
  statement.reset();
  return account;
}

// The condition is pasted into the SQL as it stands, so it holds only fixed text with ?
// placeholders; values are bound later.
std::string select_accounts(const char* where) {
  return std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where;
}

}  // namespace

// SQLite integers have 64 bits, so the range is checked before narrowing: 2147483648 would
// otherwise turn into -2147483648 and rank as a real value. The error names the player and
// statistic to make the row findable.
std::int32_t statistic_value(std::int64_t stored, std::int64_t player, std::string_view name) {
  if (stored < std::numeric_limits<std::int32_t>::min() ||
      stored > std::numeric_limits<std::int32_t>::max()) {
    throw std::runtime_error("statistic " + std::string(name) + " of player " + std::to_string(player) +
                             " holds " + std::to_string(stored) + ", outside the 32-bit range of a value");
  }
  return static_cast<std::int32_t>(stored);
}

// No result means only that no value is pending here; the player may still have the statistic in
// the database.
std::optional<PendingStatistics::Value> PendingStatistics::find(std::int64_t player,
                                                                std::string_view name) const {
  auto it = values_.find(Key{player, std::string(name)});
  if (it == values_.end()) return std::nullopt;
  return it->second.value;
}

// Outside a batch this does nothing, as there would be no batch number to forget the value by.
void PendingStatistics::set(std::int64_t player, std::string_view name, Value value) {
  if (!in_batch_) return;
  Key key{player, std::string(name)};
  // An existing entry is left alone by try_emplace, so its old value can go on the undo list
  // before it is overwritten below. A new key is noted with no old value, and undoing it erases
  // the entry.
  auto [it, inserted] = values_.try_emplace(key, Tagged{value, batch_});
  undo_.push_back({key, inserted ? std::nullopt : std::optional<Tagged>(it->second)});
  it->second = Tagged{value, batch_};
  // Each batch has one list of keys, opened by its first write. A key set twice is listed twice,
  // which forget tolerates because it looks the key up again.
  if (written_.empty() || written_.back().first != batch_) written_.emplace_back(batch_, std::vector<Key>());
  written_.back().second.push_back(std::move(key));
}

// Batch numbers must rise from call to call: forget takes lists from the front and stops at the
// first number above its own.
void PendingStatistics::begin_batch(std::uint64_t batch) {
  batch_ = batch;
  in_batch_ = true;
  undo_.clear();
  job_start_ = 0;
}

// Takes back the sets made since job_start_ and leaves those of earlier jobs in the batch. With
// job_start_ at 3 and five undo entries, the last two are undone.
void PendingStatistics::undo_job() { undo_to(job_start_); }

// A commit keeps the values and drops only the means to undo them. A failed batch is unwound to
// its beginning, and its key list goes too, as nothing of it remains to be forgotten.
void PendingStatistics::end_batch(bool committed) {
  if (!committed) {
    undo_to(0);
    if (!written_.empty() && written_.back().first == batch_) written_.pop_back();
  }
  undo_.clear();
  job_start_ = 0;
  in_batch_ = false;
}

// Drops the values of this batch and of those before it, unless a later batch has set them again.
// A key written in batches 4 and 5 carries tag 5, so forget(4) leaves it and forget(5) erases it.
void PendingStatistics::forget(std::uint64_t batch) {
  while (!written_.empty() && written_.front().first <= batch) {
    for (const Key& key : written_.front().second) {
      auto it = values_.find(key);
      if (it != values_.end() && it->second.batch == written_.front().first) values_.erase(it);
    }
    written_.pop_front();
  }
}

// Goes from the newest entry to the oldest, so a key set several times ends at its earliest value:
// after 10, 20, 30 the list holds 10 and 20, and undoing restores 20, then 10.
void PendingStatistics::undo_to(std::size_t mark) {
  while (undo_.size() > mark) {
    Undo& undo = undo_.back();
    if (undo.before) {
      values_[undo.key] = *undo.before;
    } else {
      values_.erase(undo.key);
    }
    undo_.pop_back();
  }
  // Keeps the job's start within the shortened list when the rollback went past it.
  job_start_ = std::min(job_start_, mark);
}

// Locations are sorted by the sequence number in seen, not by seen_ms, so the latest sighting
// comes last even if two share a millisecond or the clock was set back.
ReadQueries::ReadQueries(Database& db)
    : account_(db.prepare(select_accounts("id = ?"))),
      account_by_play_fab_id_(db.prepare(select_accounts("play_fab_id = ?"))),
      statistics_(
          db.prepare("SELECT name, value, reached, version FROM statistics WHERE player = ? ORDER BY name")),
      locations_(
          db.prepare("SELECT country, continent, seen_ms FROM locations WHERE player = ? ORDER BY seen")) {}

std::optional<AccountRow> ReadQueries::account(std::int64_t player) {
  return one_account(account_.reset().bind(1, player));
}

std::optional<AccountRow> ReadQueries::account_by_play_fab_id(std::string_view play_fab_id) {
  return one_account(account_by_play_fab_id_.reset().bind(1, play_fab_id));
}

std::vector<StatisticRow> ReadQueries::statistics(std::int64_t player) {
  std::vector<StatisticRow> rows;
  Statement& s = statistics_.reset().bind(1, player);
  while (s.step()) {
    std::string name = s.column_text(0);
    // Converted before the push below, which moves the name away while the error text may still
    // need it.
    std::int32_t value = statistic_value(s.column_int64(1), player, name);
    rows.push_back({std::move(name), value, static_cast<std::uint64_t>(s.column_int64(2)),
                    static_cast<std::uint32_t>(s.column_int64(3))});
  }
  return rows;
}

std::vector<LocationRow> ReadQueries::locations(std::int64_t player) {
  std::vector<LocationRow> rows;
  Statement& s = locations_.reset().bind(1, player);
  while (s.step()) rows.push_back({s.column_text(0), s.column_optional_text(1), s.column_int64(2)});
  return rows;
}

// The location upsert keeps a known continent when the new sighting has none, through coalesce.
// Neither statistics write names the version column.
WriteQueries::WriteQueries(Database& db, std::uint64_t last_sequence)
    : db_(db),
      sequence_(last_sequence),
      account_by_key_(db.prepare(select_accounts("title = ? AND custom_key = ?"))),
      play_fab_id_taken_(db.prepare("SELECT 1 FROM accounts WHERE play_fab_id = ?")),
      create_account_(db.prepare(
          "INSERT INTO accounts (title, custom_key, play_fab_id, created_ms, first_login_ms, last_login_ms) "
          "VALUES (?, ?, ?, ?, ?, ?)")),
      record_login_(db.prepare("UPDATE accounts SET last_login_ms = ? WHERE id = ?")),
      note_location_(db.prepare(
          "INSERT INTO locations (player, country, continent, seen, seen_ms) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT (player, country) DO UPDATE SET continent = coalesce(excluded.continent, continent), "
          "seen = excluded.seen, seen_ms = excluded.seen_ms")),
      add_session_(
          db.prepare("INSERT INTO sessions (token_hash, player, kind, expires_ms) VALUES (?, ?, ?, ?)")),
      purge_sessions_(db.prepare("DELETE FROM sessions WHERE expires_ms < ?")),
      display_name_(db.prepare("SELECT display_name FROM accounts WHERE id = ?")),
      display_name_taken_(
          db.prepare("SELECT 1 FROM accounts WHERE title = ? AND display_name = ? AND id <> ? LIMIT 1")),
      set_display_name_(db.prepare("UPDATE accounts SET display_name = ? WHERE id = ?")),
      statistic_(
          db.prepare("SELECT name, value, reached, version FROM statistics WHERE player = ? AND name = ?")),
      put_statistic_(db.prepare(
          "INSERT INTO statistics (player, name, value, reached) VALUES (?, ?, ?, ?) "
          "ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, reached = excluded.reached")),
      update_statistic_(
          db.prepare("UPDATE statistics SET value = ?, reached = ? WHERE player = ? AND name = ?")) {}

// The key is bound as a blob here and in create_account alike; SQLite never finds a blob equal to
// a text, so both must agree.
std::optional<AccountRow> WriteQueries::account_by_key(std::string_view title, std::string_view custom_key) {
  return one_account(account_by_key_.reset().bind(1, title).bind_blob(2, custom_key));
}

bool WriteQueries::play_fab_id_taken(std::string_view play_fab_id) {
  bool taken = play_fab_id_taken_.reset().bind(1, play_fab_id).step();
  play_fab_id_taken_.reset();
  return taken;
}

AccountRow WriteQueries::create_account(std::string_view title, std::string_view custom_key,
                                        std::string_view play_fab_id, std::int64_t now_ms) {
  create_account_.reset()
      .bind(1, title)
      .bind_blob(2, custom_key)
      .bind(3, play_fab_id)
      .bind(4, now_ms)
      .bind(5, now_ms)
      .bind(6, now_ms)
      .run();
  AccountRow account;
  // Must be read before another insert on this connection, which would replace the id.
  account.id = db_.last_insert_rowid();
  account.play_fab_id = std::string(play_fab_id);
  account.created_ms = account.first_login_ms = account.last_login_ms = now_ms;
  return account;
}

void WriteQueries::record_login(std::int64_t player, std::int64_t now_ms) {
  record_login_.reset().bind(1, now_ms).bind(2, player).run();
}

void WriteQueries::note_location(std::int64_t player, std::string_view country,
                                 const std::optional<std::string>& continent, std::int64_t now_ms) {
  Statement& s = note_location_.reset().bind(1, player).bind(2, country);
  if (continent) {
    s.bind(3, *continent);
  } else {
    // SQLite's own reset keeps earlier bindings, so the null is bound explicitly rather than risk
    // storing another call's continent.
    s.bind_null(3);
  }
  s.bind(4, static_cast<std::int64_t>(next_sequence())).bind(5, now_ms).run();
}

void WriteQueries::add_session(std::string_view token_hash, std::int64_t player, int kind,
                               std::int64_t expires_ms) {
  add_session_.reset()
      .bind_blob(1, token_hash)
      .bind(2, player)
      .bind(3, std::int64_t{kind})
      .bind(4, expires_ms)
      .run();
}

// The bound is strict: a session expiring exactly at the given time stays.
void WriteQueries::purge_sessions(std::int64_t expired_before_ms) {
  purge_sessions_.reset().bind(1, expired_before_ms).run();
}

// Gives no value both for an unknown player and for one without a name.
std::optional<std::string> WriteQueries::display_name(std::int64_t player) {
  Statement& s = display_name_.reset().bind(1, player);
  if (!s.step()) return std::nullopt;
  std::optional<std::string> name = s.column_optional_text(0);
  s.reset();
  return name;
}

// The player's own row is left out, so setting the name one already has does not count as taken.
bool WriteQueries::display_name_taken(std::string_view title, std::string_view name,
                                      std::int64_t except_player) {
  bool taken = display_name_taken_.reset().bind(1, title).bind(2, name).bind(3, except_player).step();
  display_name_taken_.reset();
  return taken;
}

void WriteQueries::set_display_name(std::int64_t player, std::string_view name) {
  set_display_name_.reset().bind(1, name).bind(2, player).run();
}

std::optional<StatisticRow> WriteQueries::statistic(std::int64_t player, std::string_view name) {
  Statement& s = statistic_.reset().bind(1, player).bind(2, name);
  if (!s.step()) return std::nullopt;
  StatisticRow row{s.column_text(0), statistic_value(s.column_int64(1), player, name),
                   static_cast<std::uint64_t>(s.column_int64(2)),
                   static_cast<std::uint32_t>(s.column_int64(3))};
  s.reset();
  return row;
}

// Deleting first leaves a single fingerprint. The two statements take effect as one only inside a
// transaction.
void WriteQueries::set_secret_fingerprint(std::string_view fingerprint) {
  db_.exec("DELETE FROM secret_fingerprint");
  db_.prepare("INSERT INTO secret_fingerprint (fingerprint) VALUES (?)").bind_blob(1, fingerprint).run();
}

void WriteQueries::put_statistic(std::int64_t player, std::string_view name, std::int32_t value,
                                 std::uint64_t reached) {
  put_statistic_.reset()
      .bind(1, player)
      .bind(2, name)
      .bind(3, std::int64_t{value})
      .bind(4, static_cast<std::int64_t>(reached))
      .run();
  // Set after the statement has run, so a write that throws leaves no pending value.
  pending_.set(player, name, {value, reached});
}

// Unlike put_statistic this never inserts, so the row must already exist.
void WriteQueries::update_statistic(std::int64_t player, std::string_view name, std::int32_t value,
                                    std::uint64_t reached) {
  update_statistic_.reset()
      .bind(1, std::int64_t{value})
      .bind(2, static_cast<std::int64_t>(reached))
      .bind(3, player)
      .bind(4, name)
      .run();
  pending_.set(player, name, {value, reached});
}

}  // namespace backend::store
