// What the leaderboard reads show of each player beside its rank: the PlayFabId, the display
// name, the countries logged in from and every statistic's value, kept in memory so a read
// touches no database. Filled from the store at start, then changed only after the commits
// that change the store, so it never holds what was not committed. A player it does not hold
// is read from the store instead.
//
// Players sit in chunks indexed by account id (the store numbers accounts densely from 1),
// and the texts a read writes are kept as JSON already, so a read costs a few cache lines.
// The PlayFabId index has locks of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/ranks/read_mostly_lock.hpp"

namespace backend::ranks {

class ProfileTable {
 public:
  struct StatisticName {
    std::string name;
    std::string json;  // the name as a JSON string
  };
  struct Statistic {
    const StatisticName* name = nullptr;  // lives as long as the table
    std::int32_t value = 0;
    std::uint32_t version = 0;
  };
  struct Location {
    std::string country;
    std::optional<std::string> continent;
  };

  // One player as reads see it.
  class Profile {
   public:
    // The PlayFabId as a JSON string.
    std::string_view id_json() const { return std::string_view(text_).substr(0, id_size_); }
    // The display name as a JSON string; empty when the player has none.
    std::string_view name_json() const { return std::string_view(text_).substr(id_size_, name_size_); }
    // The profile's Locations array: each country once, the most recent last.
    std::string_view locations_json() const { return std::string_view(text_).substr(id_size_ + name_size_); }
    // In name order (bytewise).
    const std::vector<Statistic>& statistics() const { return statistics_; }
    // Starts loading what a read of the profile touches.
    void prefetch() const {
      __builtin_prefetch(text_.data());
      __builtin_prefetch(statistics_.data());
    }

   private:
    friend class ProfileTable;
    void render(std::string_view id_json, const std::optional<std::string>& display_name);

    std::string text_;  // id_json, name_json and locations_json back to back
    std::uint32_t id_size_ = 0;
    std::uint32_t name_size_ = 0;
    std::vector<Location> locations_;
    std::vector<Statistic> statistics_;
    bool held_ = false;
  };

  ProfileTable();
  ~ProfileTable();
  ProfileTable(const ProfileTable&) = delete;
  ProfileTable& operator=(const ProfileTable&) = delete;

  // Start-up loads, before serving and from one thread: unsynchronised. Locations in the
  // order they were last seen, oldest first.
  void add_account(std::int64_t player, const std::string& play_fab_id,
                   const std::optional<std::string>& display_name);
  void add_location(std::int64_t player, std::string country, std::optional<std::string> continent);
  void add_statistic(std::int64_t player, const std::string& name, std::int32_t value, std::uint32_t version);

  // After a committed login: a new account is added whole; for a held one the country moves
  // to the end of its list (a continent already known stays when the login brings none). An
  // account the table does not hold stays out of it.
  void logged_in(std::int64_t player, bool created, const std::string& play_fab_id,
                 const std::optional<std::string>& display_name, const std::string& country,
                 const std::optional<std::string>& continent);
  void renamed(std::int64_t player, const std::string& display_name);
  // A statistic written: the value changes and the version stays, a new one starts at 0.
  void placed(const StatisticName* statistic, std::int64_t player, std::int32_t value);
  void removed(const StatisticName* statistic, std::int64_t player);

  // The stable record the table keeps for a statistic's name.
  const StatisticName* statistic_key(const std::string& name);

  // Finds players while the table's read lock is held.
  class Reader {
   public:
    // Null when the table does not hold the player.
    const Profile* find(std::int64_t player) const;
    // Starts loading the player's place, so finds of many players wait for memory together.
    void prefetch(std::int64_t player) const;

   private:
    friend class ProfileTable;
    explicit Reader(const ProfileTable& table) : table_(table) {}
    const ProfileTable& table_;
  };

  // f(const Reader&) under the table's read lock: every profile it finds is from one moment.
  template <class F>
  decltype(auto) read(F&& f) const {
    std::shared_lock lock(lock_);
    return std::forward<F>(f)(Reader(*this));
  }

  std::optional<std::int64_t> player_by_play_fab_id(std::string_view play_fab_id) const;
  std::size_t size() const { return held_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::size_t kChunkBits = 12;
  static constexpr std::size_t kChunkMask = (std::size_t{1} << kChunkBits) - 1;
  // Account ids below 2^31; a larger one is not held, and reads find it in the store.
  static constexpr std::size_t kMaxChunks = std::size_t{1} << (31 - kChunkBits);
  static constexpr std::size_t kIdShards = 64;

  struct Chunk {
    std::array<Profile, std::size_t{1} << kChunkBits> profiles;
  };
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  struct alignas(64) IdShard {
    mutable std::shared_mutex mutex;
    std::unordered_map<std::string, std::int64_t, IdHash, std::equal_to<>> players;
  };

  const Chunk* chunk_of(std::int64_t player) const;
  // The player's place, its chunk made if need be; null for an id out of range.
  Profile* place_of(std::int64_t player);
  const IdShard& id_shard_of(std::string_view play_fab_id) const;
  void index_play_fab_id(const std::string& play_fab_id, std::int64_t player);
  void hold(Profile& profile, const std::string& play_fab_id, const std::optional<std::string>& display_name);
  static void put_statistic(Profile& profile, const StatisticName* name, std::int32_t value,
                            std::optional<std::uint32_t> version);

  std::unique_ptr<std::atomic<Chunk*>[]> chunks_;
  std::mutex chunks_mutex_;  // making chunks
  // Readers take one lock for a whole answer; the writes after commits take it exclusively.
  mutable ReadMostlyLock lock_;
  std::array<IdShard, kIdShards> id_shards_;
  std::atomic<std::size_t> held_{0};
  std::mutex names_mutex_;
  std::unordered_map<std::string, std::unique_ptr<StatisticName>> names_;
};

}  // namespace backend::ranks
