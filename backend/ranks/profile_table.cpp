/*
 * Holds each player's profile at a fixed place found from the account id, and keeps the JSON for
 * its texts ready made. The start-up calls and the calls after commits share the same helpers:
 * place_of finds or makes the place, then hold, put_statistic or a re-render changes it. The add
 * calls take no table lock, so they must be over before readers start; the later ones change a
 * profile only under the exclusive lock. An account must be held before its locations, statistics
 * or name are accepted.
 */
#include "backend/ranks/profile_table.hpp"

#include <algorithm>
#include <utility>

#include "wire/json_text.hpp"

namespace backend::ranks {
namespace {

std::string render_locations(const std::vector<ProfileTable::Location>& locations) {
  std::string out = "[";
  for (const ProfileTable::Location& location : locations) {
    // More than the opening bracket means an object was already written, so a comma is due; no
    // locations gives an empty array.
    if (out.size() > 1) out += ',';
    out += '{';
    if (location.continent) {
      out += R"("ContinentCode":)";
      wire::append_json_string(out, *location.continent);
      out += ',';
    }
    out += R"("CountryCode":)";
    wire::append_json_string(out, location.country);
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace

// The trailing parentheses zero the array, so each chunk pointer starts null and chunk memory is
// spent only on id ranges in use.
ProfileTable::ProfileTable() : chunks_(new std::atomic<Chunk*>[kMaxChunks]()) {}

ProfileTable::~ProfileTable() {
  for (std::size_t i = 0; i < kMaxChunks; ++i) delete chunks_[i].load(std::memory_order_relaxed);
}

// The sizes recorded here are what the accessors cut text_ by. An id of 4 bytes with its quotes
// and a name of 5 put the locations at offset 9; without a name its size is 0 and they follow the
// id directly.
void ProfileTable::Profile::render(std::string_view id_json, const std::optional<std::string>& display_name) {
  std::string text(id_json);
  if (display_name) wire::append_json_string(text, *display_name);
  const auto name_size = static_cast<std::uint32_t>(text.size() - id_json.size());
  text += render_locations(locations_);
  text_ = std::move(text);
  id_size_ = static_cast<std::uint32_t>(id_json.size());
  name_size_ = name_size;
}

const ProfileTable::Chunk* ProfileTable::chunk_of(std::int64_t player) const {
  if (player < 0) return nullptr;
  const auto index = static_cast<std::size_t>(player) >> kChunkBits;
  if (index >= kMaxChunks) return nullptr;
  // Acquire pairs with the release store in place_of: whoever sees the pointer also sees the chunk
  // fully constructed.
  return chunks_[index].load(std::memory_order_acquire);
}

ProfileTable::Profile* ProfileTable::place_of(std::int64_t player) {
  if (player < 0) return nullptr;
  const auto index = static_cast<std::size_t>(player) >> kChunkBits;
  if (index >= kMaxChunks) return nullptr;
  Chunk* chunk = chunks_[index].load(std::memory_order_acquire);
  if (chunk == nullptr) {
    std::lock_guard lock(chunks_mutex_);
    // Looked at again under the mutex, since another thread may have made the chunk in between. A
    // second one would replace it and lose the profiles already placed there.
    chunk = chunks_[index].load(std::memory_order_relaxed);
    if (chunk == nullptr) {
      chunk = new Chunk();
      chunks_[index].store(chunk, std::memory_order_release);
    }
  }
  // Player 5000 is chunk 1, place 904. Chunks stay put until the table is destroyed, so callers
  // may take this address before they take lock_.
  return &chunk->profiles[static_cast<std::size_t>(player) & kChunkMask];
}

const ProfileTable::Profile* ProfileTable::Reader::find(std::int64_t player) const {
  const Chunk* chunk = table_.chunk_of(player);
  if (chunk == nullptr) return nullptr;
  const Profile& profile = chunk->profiles[static_cast<std::size_t>(player) & kChunkMask];
  // A chunk brings places for 4096 ids at once, so a place can exist for a player who was never
  // added.
  return profile.held_ ? &profile : nullptr;
}

void ProfileTable::Reader::prefetch(std::int64_t player) const {
  const Chunk* chunk = table_.chunk_of(player);
  if (chunk != nullptr) __builtin_prefetch(&chunk->profiles[static_cast<std::size_t>(player) & kChunkMask]);
}

const ProfileTable::IdShard& ProfileTable::id_shard_of(std::string_view play_fab_id) const {
  return id_shards_[IdHash{}(play_fab_id) % kIdShards];
}

void ProfileTable::index_play_fab_id(const std::string& play_fab_id, std::int64_t player) {
  IdShard& shard = id_shards_[IdHash{}(play_fab_id) % kIdShards];
  std::unique_lock lock(shard.mutex);
  shard.players.insert_or_assign(play_fab_id, player);
}

// One record per name, in a unique_ptr so that its address survives growth of the map. Profiles
// keep that address and compare statistics by it.
const ProfileTable::StatisticName* ProfileTable::statistic_key(const std::string& name) {
  std::lock_guard lock(names_mutex_);
  auto& record = names_[name];
  if (!record) {
    record = std::make_unique<StatisticName>();
    record->name = name;
    wire::append_json_string(record->json, name);
  }
  return record.get();
}

// Starts the profile afresh with an empty Locations array and no statistics. A profile already
// held is reset but not counted twice in size().
void ProfileTable::hold(Profile& profile, const std::string& play_fab_id,
                        const std::optional<std::string>& display_name) {
  std::string id_json;
  wire::append_json_string(id_json, play_fab_id);
  profile.locations_.clear();
  profile.statistics_.clear();
  profile.render(id_json, display_name);
  if (!profile.held_) held_.fetch_add(1, std::memory_order_relaxed);
  profile.held_ = true;
}

void ProfileTable::put_statistic(Profile& profile, const StatisticName* name, std::int32_t value,
                                 std::optional<std::uint32_t> version) {
  auto& list = profile.statistics_;
  // The search goes by text to keep the list in name order, while the match below is by pointer,
  // so name must come from statistic_key.
  auto at = std::lower_bound(list.begin(), list.end(), name->name,
                             [](const Statistic& s, const std::string& n) { return s.name->name < n; });
  if (at != list.end() && at->name == name) {
    at->value = value;
    if (version) at->version = *version;
    return;
  }
  list.insert(at, Statistic{name, value, version.value_or(0)});
}

void ProfileTable::add_account(std::int64_t player, const std::string& play_fab_id,
                               const std::optional<std::string>& display_name) {
  Profile* profile = place_of(player);
  if (profile == nullptr) return;
  index_play_fab_id(play_fab_id, player);
  hold(*profile, play_fab_id, display_name);
}

void ProfileTable::add_location(std::int64_t player, std::string country,
                                std::optional<std::string> continent) {
  Profile* profile = place_of(player);
  if (profile == nullptr || !profile->held_) return;
  profile->locations_.push_back(Location{std::move(country), std::move(continent)});
  // Rendered once per location at start: players have one or a few.
  const std::string id_json(profile->id_json());
  const std::string name_json(profile->name_json());
  // Only the tail of the text changes, so id_size_ and name_size_ stay right without a full
  // render.
  profile->text_ = id_json + name_json + render_locations(profile->locations_);
}

void ProfileTable::add_statistic(std::int64_t player, const std::string& name, std::int32_t value,
                                 std::uint32_t version) {
  const StatisticName* key = statistic_key(name);
  Profile* profile = place_of(player);
  if (profile != nullptr && profile->held_) put_statistic(*profile, key, value, version);
}

void ProfileTable::logged_in(std::int64_t player, bool created, const std::string& play_fab_id,
                             const std::optional<std::string>& display_name, const std::string& country,
                             const std::optional<std::string>& continent) {
  Profile* profile = place_of(player);
  if (profile == nullptr) return;
  // Done before lock_ is taken, as the index has its own shard locks; for a moment the id may be
  // found while the profile is not yet held.
  if (created) index_play_fab_id(play_fab_id, player);
  std::unique_lock lock(lock_);
  if (!profile->held_) {
    // An existing account missing here is left out: added now, it would show empty statistics
    // instead of being read from the store.
    if (!created) return;
    hold(*profile, play_fab_id, display_name);
  }
  auto& locations = profile->locations_;
  const auto seen = std::find_if(locations.begin(), locations.end(),
                                 [&](const Location& l) { return l.country == country; });
  Location location{country, continent};
  if (seen != locations.end()) {
    // The known continent has to be taken before the erase destroys it. With DE then FR on the
    // list, a login from DE leaves FR then DE.
    if (!location.continent) location.continent = std::move(seen->continent);
    locations.erase(seen);
  }
  locations.push_back(std::move(location));
  const std::string id_json(profile->id_json());
  const std::string name_json(profile->name_json());
  profile->text_ = id_json + name_json + render_locations(locations);
}

void ProfileTable::renamed(std::int64_t player, const std::string& display_name) {
  Profile* profile = place_of(player);
  if (profile == nullptr) return;
  std::unique_lock lock(lock_);
  if (!profile->held_) return;
  const std::string id_json(profile->id_json());
  profile->render(id_json, display_name);
}

void ProfileTable::placed(const StatisticName* statistic, std::int64_t player, std::int32_t value) {
  Profile* profile = place_of(player);
  if (profile == nullptr) return;
  std::unique_lock lock(lock_);
  // No version is passed, so an existing statistic keeps its own.
  if (profile->held_) put_statistic(*profile, statistic, value, std::nullopt);
}

void ProfileTable::removed(const StatisticName* statistic, std::int64_t player) {
  Profile* profile = place_of(player);
  if (profile == nullptr) return;
  std::unique_lock lock(lock_);
  // Needs no check of held_: statistics are put only into held profiles, so the list of any other
  // is empty and nothing is erased.
  std::erase_if(profile->statistics_, [statistic](const Statistic& s) { return s.name == statistic; });
}

std::optional<std::int64_t> ProfileTable::player_by_play_fab_id(std::string_view play_fab_id) const {
  const IdShard& shard = id_shard_of(play_fab_id);
  std::shared_lock lock(shard.mutex);
  // IdHash and the transparent equality let the map be searched with the view itself, without
  // building a string for each lookup.
  const auto it = shard.players.find(play_fab_id);
  if (it == shard.players.end()) return std::nullopt;
  return it->second;
}

}  // namespace backend::ranks
