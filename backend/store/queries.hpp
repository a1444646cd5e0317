// The prepared statements of one connection. ReadQueries serves the read-only connections the
// request threads borrow; WriteQueries serves the one write connection, and is used only inside
// write jobs on the writer thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/store/records.hpp"
#include "backend/store/sqlite.hpp"

namespace backend::store {

// A stored statistic value, which the wire and the rank board keep in 32 bits. A value outside
// them was not written by this server, so it is refused (std::runtime_error naming the row)
// rather than cut to another value that a later post would then store for good.
std::int32_t statistic_value(std::int64_t stored, std::int64_t player, std::string_view name);

class ReadQueries {
 public:
  explicit ReadQueries(Database& db);

  std::optional<AccountRow> account(std::int64_t player);
  std::optional<AccountRow> account_by_play_fab_id(std::string_view play_fab_id);
  // In name order.
  std::vector<StatisticRow> statistics(std::int64_t player);
  // Most recent last.
  std::vector<LocationRow> locations(std::int64_t player);

 private:
  Statement account_;
  Statement account_by_play_fab_id_;
  Statement statistics_;
  Statement locations_;
};

// The statistic values that write jobs set and whose completions have not run yet, so a job
// can aggregate with them without reading the table. Once a batch's completions have run, its
// values are wherever the completions published them, and forget() drops them here. Writer
// thread only; the Store marks the jobs and batches so undone writes are undone here too.
// Writes outside a batch (a tool filling a database directly) are not remembered.
class PendingStatistics {
 public:
  struct Value {
    std::int32_t value = 0;
    std::uint64_t reached = 0;
  };

  std::optional<Value> find(std::int64_t player, std::string_view name) const;
  void set(std::int64_t player, std::string_view name, Value value);

  void begin_batch(std::uint64_t batch);
  void begin_job() { job_start_ = undo_.size(); }
  void undo_job();
  // The batch's values stay until forget(); an aborted batch's are undone at once.
  void end_batch(bool committed);
  // Drops the values of batches up to and including `batch` that no later batch replaced.
  void forget(std::uint64_t batch);
  std::size_t size() const { return values_.size(); }

 private:
  using Key = std::pair<std::int64_t, std::string>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string>{}(key.second) * 31 + std::hash<std::int64_t>{}(key.first);
    }
  };
  struct Tagged {
    Value value;
    std::uint64_t batch = 0;
  };
  struct Undo {
    Key key;
    std::optional<Tagged> before;
  };

  void undo_to(std::size_t mark);

  std::unordered_map<Key, Tagged, KeyHash> values_;
  std::uint64_t batch_ = 0;
  bool in_batch_ = false;
  std::vector<Undo> undo_;  // this batch's replaced values, oldest first
  std::size_t job_start_ = 0;
  // Keys each batch still awaiting forget() wrote, oldest batch first.
  std::deque<std::pair<std::uint64_t, std::vector<Key>>> written_;
};

class WriteQueries {
 public:
  WriteQueries(Database& db, std::uint64_t last_sequence);

  // The next number of the global write sequence; rolled-back jobs leave gaps, never repeats.
  std::uint64_t next_sequence() { return ++sequence_; }

  std::optional<AccountRow> account_by_key(std::string_view title, std::string_view custom_key);
  bool play_fab_id_taken(std::string_view play_fab_id);
  AccountRow create_account(std::string_view title, std::string_view custom_key, std::string_view play_fab_id,
                            std::int64_t now_ms);
  void record_login(std::int64_t player, std::int64_t now_ms);
  void note_location(std::int64_t player, std::string_view country,
                     const std::optional<std::string>& continent, std::int64_t now_ms);
  void add_session(std::string_view token_hash, std::int64_t player, int kind, std::int64_t expires_ms);
  void purge_sessions(std::int64_t expired_before_ms);

  std::optional<std::string> display_name(std::int64_t player);
  bool display_name_taken(std::string_view title, std::string_view name, std::int64_t except_player);
  void set_display_name(std::int64_t player, std::string_view name);

  std::optional<StatisticRow> statistic(std::int64_t player, std::string_view name);
  // Inserts or overwrites the row.
  void put_statistic(std::int64_t player, std::string_view name, std::int32_t value, std::uint64_t reached);
  // Overwrites a row known to exist: one lookup rather than the insert attempt's two.
  void update_statistic(std::int64_t player, std::string_view name, std::int32_t value,
                        std::uint64_t reached);
  // Replaces the recorded fingerprint of the server secret.
  void set_secret_fingerprint(std::string_view fingerprint);

  // Both remember the value in pending_statistics().
  PendingStatistics& pending_statistics() { return pending_; }

 private:
  Database& db_;
  std::uint64_t sequence_;
  Statement account_by_key_;
  Statement play_fab_id_taken_;
  Statement create_account_;
  Statement record_login_;
  Statement note_location_;
  Statement add_session_;
  Statement purge_sessions_;
  Statement display_name_;
  Statement display_name_taken_;
  Statement set_display_name_;
  Statement statistic_;
  Statement put_statistic_;
  Statement update_statistic_;
  PendingStatistics pending_;
};

}  // namespace backend::store
