// The prepared statements of one connection. ReadQueries serves the read-only connections the
// request threads borrow; WriteQueries serves the one write connection, and is used only inside
// write jobs on the writer thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/store/records.hpp"
#include "backend/store/sqlite.hpp"

namespace backend::store {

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
  void put_statistic(std::int64_t player, std::string_view name, std::int32_t value, std::uint64_t reached);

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
};

}  // namespace backend::store
