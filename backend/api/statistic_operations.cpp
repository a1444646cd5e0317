/*
 * Applies posted statistics in three stages: validation before anything is queued, a write job
 * that works out the new values, and a completion that moves the player on the rank board. The job
 * fills a shared list of changes and the completion reads it, so the board changes only after the
 * write is reported durable. The success reply comes last, when the board already holds the new
 * values.
 */
#include "backend/api/statistic_operations.hpp"

#include <memory>

#include "wire/json_fields.hpp"
#include "wire/records.hpp"

namespace backend::api {
namespace {

using wire::ErrorCode;

// Statistics never reset here, so every statistic is at its first version.
constexpr std::uint32_t kStatisticVersion = 0;

// A value the job has written and the completion has yet to put on the board. `reached` is the
// sequence number stored with the row, so table and board order ties alike.
struct Change {
  std::string name;
  std::int32_t value = 0;
  std::uint64_t reached = 0;
};

}  // namespace

void update_player_statistics(ApiContext& context, const Caller& caller, const nlohmann::json& body,
                              Reply reply) {
  auto request = wire::decode<wire::UpdatePlayerStatisticsRequest>(body);
  if (!request) return reply(wire::invalid_params(request.error()));
  if (request->statistics.empty())
    return reply(wire::invalid_params({"Statistics", "must list at least one statistic"}));

  // Everything is checked before anything is written: a request is applied whole or not at all.
  struct Posted {
    std::string name;
    Aggregation aggregation;
    std::int32_t value;
  };
  // Holds copies, since the job may run after this function has returned and the decoded request
  // is gone.
  std::vector<Posted> posted;
  for (std::size_t i = 0; i < request->statistics.size(); ++i) {
    const wire::StatisticUpdate& update = request->statistics[i];
    // Carries the entry's index, so the client can tell which of several postings was refused.
    std::string field = wire::element_path("Statistics", i) + ".StatisticName";
    const StatisticSetting* setting = context.title.statistic(update.statistic_name);
    if (setting == nullptr) {
      return reply(wire::make_error(ErrorCode::StatisticNotFound, "Statistic not found",
                                    {{field, {"no statistic named '" + update.statistic_name + "'"}}}));
    }
    if (!setting->client_postable) {
      return reply(wire::make_error(ErrorCode::APINotEnabledForGameClientAccess,
                                    "The statistic is not allowed to be posted by game clients",
                                    {{field, {"'" + update.statistic_name + "' is not client-postable"}}}));
    }
    if (update.version && *update.version != kStatisticVersion) {
      return reply(wire::invalid_params(
          {wire::element_path("Statistics", i) + ".Version", "must be 0, the statistic's only version"}));
    }
    posted.push_back({update.statistic_name, setting->aggregation, update.value});
  }

  auto changes = std::make_shared<std::vector<Change>>();
  std::int64_t player = caller.player;
  // Both lambdas refer into the context, which must therefore outlive the job; the player, the
  // postings and the reply are held by value.
  context.store.submit(store::WriteJob{
      [posted = std::move(posted), changes, player, &ranks = context.ranks](store::WriteQueries& w) {
        // Starts from an empty list, so that changes left by an earlier run of the job could not
        // reach the board.
        changes->clear();
        for (const Posted& p : posted) {
          // The rank board holds every committed value once its completion has run, the pending
          // values the rest (this request's own earlier postings among them), so the table is
          // never read here.
          std::optional<store::PendingStatistics::Value> stored = w.pending_statistics().find(player, p.name);
          if (!stored) {
            // A missing index and a player absent from the index both come back as no value, which
            // makes this a first posting.
            stored = ranks.read(p.name, [player](const ranks::RankIndex* index) {
              std::optional<store::PendingStatistics::Value> found;
              if (index == nullptr) return found;
              if (std::optional<ranks::Entry> entry = index->find(player))
                found = store::PendingStatistics::Value{entry->value, entry->reached};
              return found;
            });
          }
          const std::int32_t* before = stored ? &stored->value : nullptr;
          // With 50 stored, a posting that aggregates to 50 again takes no sequence number and
          // writes no row. A first posting is written even when its result is 0, because the skip
          // needs a stored value.
          std::int32_t after = aggregate(p.aggregation, before, p.value);
          // An unchanged value keeps the moment it was first reached, which orders ties.
          if (stored && after == stored->value) continue;
          std::uint64_t reached = w.next_sequence();
          if (stored) {
            w.update_statistic(player, p.name, after, reached);
          } else {
            w.put_statistic(player, p.name, after, reached);
          }
          // Matters when a request names a statistic twice: the second posting builds on the first
          // through the pending values, and its change replaces the earlier one, so the board gets
          // one upsert with the final value.
          std::erase_if(*changes, [&p](const Change& c) { return c.name == p.name; });
          changes->push_back({p.name, after, reached});
        }
        return true;
      },
      [&context, changes, player, reply](bool durable) {
        if (!durable) {
          return reply(wire::make_error(ErrorCode::InternalServerError,
                                        "The write could not be committed; nothing changed"));
        }
        // The list is empty when no posting changed a value; the request still succeeds.
        for (const Change& c : *changes) {
          context.ranks.write(c.name,
                              [&](ranks::RankIndex& index) { index.upsert(player, c.value, c.reached); });
        }
        reply(wire::encode(wire::UpdatePlayerStatisticsResult{}));
      }});
}

}  // namespace backend::api
