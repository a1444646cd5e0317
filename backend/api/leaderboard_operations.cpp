/*
 * Answers the two leaderboard requests, one from a given position and one around a player. Both
 * check the request, copy a window of ranked entries out of the rank board, and let rows turn it
 * into the finished body. For speed the JSON is written directly from the profile table, with the
 * store as the fallback for players missing there. Ranks and profiles are read one after the
 * other, so an entry's StatValue can differ from the same statistic in its profile when a score
 * lands in between.
 */
#include "backend/api/leaderboard_operations.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "backend/api/player_profiles.hpp"
#include "wire/json_fields.hpp"
#include "wire/json_text.hpp"
#include "wire/records.hpp"

namespace backend::api {
namespace {

using wire::ErrorCode;

// Entries are consecutive: entry i stands at first_position + i, counted from zero. A window
// starting at 10 with three entries covers positions 10, 11 and 12.
struct Window {
  std::vector<ranks::Entry> entries;
  std::size_t first_position = 0;
};

std::optional<wire::ErrorRecord> check_common(const TitleSettings& title, const std::string& statistic,
                                              const std::optional<std::int32_t>& max_results,
                                              const std::optional<wire::ProfileConstraints>& shown) {
  // An absent count passes and gets its default later. The lower bound matters because the callers
  // cast to an unsigned size, where -1 would become huge; the upper one keeps the window within
  // the fixed array in rows.
  if (max_results && (*max_results < 0 || *max_results > kMaxResults)) {
    return wire::invalid_params({"MaxResultsCount", "must be between 0 and 100"});
  }
  if (shown) {
    if (auto refused = check_constraints(title, *shown)) return refused;
  }
  // This proves that the statistic is configured, not that it has a rank index; the callers handle
  // a null index themselves.
  if (title.statistic(statistic) == nullptr) {
    return wire::make_error(ErrorCode::StatisticNotFound, "Statistic not found",
                            {{"StatisticName", {"no statistic named '" + statistic + "'"}}});
  }
  return std::nullopt;
}

// Writes into a string through a raw cursor: the room is made once for a whole entry, so each
// piece is a plain copy rather than a checked append.
class Cursor {
 public:
  // most must be a true upper bound, since no write is checked against it. While the cursor lives,
  // the string must not be changed by other means: a reallocation would leave at_ dangling.
  Cursor(std::string& out, std::size_t most) : out_(out), used_(out.size()) {
    out_.resize(used_ + most);
    at_ = out_.data() + used_;
  }
  // Cuts off the room that was not used. A string of 20 bytes given 300 more, of which 180 are
  // written, ends at 200.
  ~Cursor() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  template <std::size_t N>
  void literal(const char (&text)[N]) {
    // N counts the terminating zero, which must not end up in the JSON.
    std::memcpy(at_, text, N - 1);
    at_ += N - 1;
  }
  void text(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void integer(std::int64_t value) { at_ = std::to_chars(at_, at_ + kMostDigits, value).ptr; }

  // The longest 64-bit value, -9223372036854775808, takes 19 digits and a sign, so the conversion
  // cannot run out of room.
  static constexpr std::size_t kMostDigits = 20;

 private:
  std::string& out_;
  std::size_t used_;
  char* at_ = nullptr;
};

// One entry from the profile table, written as the entry's record encodes, keys in their
// encoded (sorted) order.
void append_entry(std::string& out, std::string_view title_json, const ranks::ProfileTable::Profile& profile,
                  std::int32_t stat_value, std::int32_t position, const wire::ProfileConstraints& shown) {
  // These texts are JSON already, quotes included, and are copied without escaping. An empty name
  // text means the player has no display name, and its key is left out.
  const std::string_view name = profile.name_json();
  const std::string_view id = profile.id_json();
  const std::string_view locations = profile.locations_json();
  const auto& statistics = profile.statistics();
  // The keys and punctuation of an entry take 155 bytes at most, a statistic's 51 with its
  // numbers.
  constexpr std::size_t kEntryFrame = 256;
  constexpr std::size_t kStatisticFrame = 64;
  // Name and id count twice because they appear in the entry and again in its profile. Parts that
  // may be hidden are counted too. With a name of 10 bytes, an id of 18, locations of 40, a title
  // of 8 and two statistics with names of 11, this gives 256 + 20 + 36 + 40 + 8 + 2 * 75 = 510. A
  // new field needs its bytes added here.
  std::size_t most = kEntryFrame + 2 * name.size() + 2 * id.size() + locations.size() + title_json.size();
  for (const ranks::ProfileTable::Statistic& statistic : statistics)
    most += kStatisticFrame + statistic.name->json.size();

  Cursor c(out, most);
  c.literal("{");
  if (!name.empty()) {
    c.literal(R"("DisplayName":)");
    c.text(name);
    c.literal(",");
  }
  c.literal(R"("PlayFabId":)");
  c.text(id);
  c.literal(R"(,"Position":)");
  c.integer(position);
  // Each part of the profile brings its own trailing comma, which is valid because TitleId is
  // written in every case and comes last.
  c.literal(R"(,"Profile":{)");
  // The constraint governs the profile's copy of the name; the one at the top of the entry is
  // written regardless.
  if (shown.show_display_name && !name.empty()) {
    c.literal(R"("DisplayName":)");
    c.text(name);
    c.literal(",");
  }
  if (shown.show_locations) {
    c.literal(R"("Locations":)");
    c.text(locations);
    c.literal(",");
  }
  c.literal(R"("PlayerId":)");
  c.text(id);
  c.literal(",");
  if (shown.show_statistics) {
    c.literal(R"("Statistics":[)");
    bool first = true;
    for (const ranks::ProfileTable::Statistic& statistic : statistics) {
      if (!first) c.literal(",");
      first = false;
      c.literal(R"({"Name":)");
      c.text(statistic.name->json);
      c.literal(R"(,"Value":)");
      c.integer(statistic.value);
      c.literal(R"(,"Version":)");
      c.integer(statistic.version);
      c.literal("}");
    }
    c.literal("],");
  }
  c.literal(R"("TitleId":)");
  c.text(title_json);
  c.literal(R"(},"StatValue":)");
  c.integer(stat_value);
  c.literal("}");
}

// A player the table does not hold (not expected while every account is loaded at start and
// added at its creation) is read from the store; an account missing there too is left out.
bool append_entry_from_store(std::string& out, ApiContext& context, const ranks::Entry& entry,
                             std::int32_t position, const wire::ProfileConstraints& shown) {
  // Account and profile come from the same read. The text is added as the last step, so a false
  // result leaves out as it was.
  return context.store.read([&](store::ReadQueries& reads) {
    std::optional<store::AccountRow> account = reads.account(entry.player);
    if (!account) return false;
    wire::LeaderboardEntry row;
    row.play_fab_id = account->play_fab_id;
    row.display_name = account->display_name;
    row.stat_value = entry.value;
    row.position = position;
    row.profile = build_profile(context.title, reads, *account, shown);
    out += wire::dump_json(wire::encode(row));
    return true;
  });
}

// The whole success body of the result, as its record encodes in the envelope:
// {"code":200,"data":{"Leaderboard":[...],"Version":0},"status":"OK"}.
wire::SuccessText rows(ApiContext& context, const Window& window,
                       const std::optional<wire::ProfileConstraints>& constraints) {
  // A request without constraints gets the defaults of the record.
  const wire::ProfileConstraints shown = constraints.value_or(wire::ProfileConstraints{});
  std::string title_json;
  wire::append_json_string(title_json, context.title.title_id);
  // Roughly what an entry with a name, a country and a handful of statistics takes.
  constexpr std::size_t kEntryBytes = 512;
  wire::SuccessText answer;
  std::string& out = answer.body;
  // An estimate, not a limit: 100 entries reserve 64 + 51200 bytes, and the string grows if they
  // need more.
  out.reserve(64 + window.entries.size() * kEntryBytes);
  wire::begin_success_body(out);
  out += R"({"Leaderboard":[)";
  const std::size_t first_entry = out.size();
  auto position_of = [&](std::size_t i) { return static_cast<std::int32_t>(window.first_position + i); };

  // Every entry from one read of the table; when one is missing, entry by entry instead.
  // The players are spread over memory: all their loads are started before any is written.
  constexpr std::size_t kMostFound = kMaxResults;
  std::array<const ranks::ProfileTable::Profile*, kMostFound> found{};
  const bool all_held = context.profiles.read([&](const ranks::ProfileTable::Reader& profiles) {
    const std::size_t count = window.entries.size();
    // The array has a fixed size; a larger window takes the slower path below instead of
    // overrunning it.
    if (count > found.size()) return false;
    for (const ranks::Entry& entry : window.entries) profiles.prefetch(entry.player);
    for (std::size_t i = 0; i < count; ++i) {
      found[i] = profiles.find(window.entries[i].player);
      // Every player is looked up before the first entry is written, so a missing one is noticed
      // while the list is still empty.
      if (found[i] == nullptr) return false;
      found[i]->prefetch();
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      append_entry(out, title_json, *found[i], window.entries[i].value, position_of(i), shown);
    }
    return true;
  });
  if (!all_held) {
    out.resize(first_entry);
    bool first = true;
    for (std::size_t i = 0; i < window.entries.size(); ++i) {
      const ranks::Entry& entry = window.entries[i];
      // Taken before the comma, so that dropping an entry removes its comma as well.
      const std::size_t before = out.size();
      if (!first) out += ',';
      const bool held = context.profiles.read([&](const ranks::ProfileTable::Reader& profiles) {
        const ranks::ProfileTable::Profile* profile = profiles.find(entry.player);
        if (profile != nullptr) append_entry(out, title_json, *profile, entry.value, position_of(i), shown);
        return profile != nullptr;
      });
      if (!held && !append_entry_from_store(out, context, entry, position_of(i), shown)) {
        // The others keep their positions: if the second of three is dropped, the list shows
        // positions 0 and 2.
        out.resize(before);
        continue;
      }
      // Reached once an entry has been written, so a dropped first entry does not leave a leading
      // comma.
      first = false;
    }
  }
  out += R"(],"Version":0})";
  wire::end_success_body(out);
  return answer;
}

}  // namespace

void get_leaderboard(ApiContext& context, const Caller&, const nlohmann::json& body, Reply reply) {
  auto request = wire::decode<wire::GetLeaderboardRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (request->start_position < 0)
    return reply(wire::invalid_params({"StartPosition", "must not be negative"}));
  if (auto error = check_common(context.title, request->statistic_name, request->max_results_count,
                                request->profile_constraints)) {
    return reply(*error);
  }
  // The default replaces an absent count, while an explicit 0 stays 0.
  auto count = static_cast<std::size_t>(request->max_results_count.value_or(kDefaultMaxResults));
  auto start = static_cast<std::size_t>(request->start_position);
  Window window = context.ranks.read(request->statistic_name, [&](const ranks::RankIndex* index) {
    Window w;
    w.first_position = start;
    // A null index leaves the list empty, and the request still succeeds.
    if (index != nullptr) w.entries = index->range(start, count);
    return w;
  });
  reply(rows(context, window, request->profile_constraints));
}

void get_leaderboard_around_player(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                                   Reply reply) {
  auto request = wire::decode<wire::GetLeaderboardAroundPlayerRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (auto error = check_common(context.title, request->statistic_name, request->max_results_count,
                                request->profile_constraints)) {
    return reply(*error);
  }
  auto count = static_cast<std::size_t>(request->max_results_count.value_or(kDefaultMaxResults));
  std::int64_t player = caller.player;
  if (request->play_fab_id) {
    // The table in memory is asked first; the store is read when it does not know the id, and the
    // request fails when neither does.
    std::optional<std::int64_t> found = context.profiles.player_by_play_fab_id(*request->play_fab_id);
    if (!found) {
      auto account = context.store.read(
          [&](store::ReadQueries& r) { return r.account_by_play_fab_id(*request->play_fab_id); });
      if (account) found = account->id;
    }
    if (!found) return reply(wire::make_error(ErrorCode::AccountNotFound, "User not found"));
    player = *found;
  }
  Window window = context.ranks.read(request->statistic_name, [&](const ranks::RankIndex* index) {
    Window w;
    // The empty window starts at position 0 and gives an empty board.
    if (index == nullptr) return w;
    // A player without the statistic gets the top of the board.
    w.first_position = index->around_start(player, count);
    // Start and range use the same count inside one read, so the board cannot shift between them
    // and move the player out of the window.
    w.entries = index->range(w.first_position, count);
    return w;
  });
  reply(rows(context, window, request->profile_constraints));
}

}  // namespace backend::api
