/*
 * Turns a score into a list of named values and hands that list to the backend as one update
 * request. A caller first builds a list, then passes it to PostStatistics with its two handlers;
 * the list is moved along, so nothing is kept here between calls. The outcome arrives later in one
 * of those handlers, which can use the log and failure functions at the end. Stored scores are
 * read while the list is built, so a new one must be in the preferences before that.
 */
#include "online/score_posting.hpp"

#include <string>
#include <utility>

#include "online/failure_report.hpp"
#include "online/preference_keys.hpp"
#include "online/requests.hpp"
#include "online/statistic_names.hpp"
#include "platform/log.hpp"
#include "platform/preferences.hpp"
#include "platform/services.hpp"

namespace online {
namespace {

// Copies the name, so the view only has to last for this call.
wire::StatisticUpdate statistic(std::string_view name, int value) {
  wire::StatisticUpdate update;
  update.statistic_name = std::string(name);
  update.value = value;
  return update;
}

}  // namespace

std::vector<wire::StatisticUpdate> BestTotalStatistics(int value) {
  const platform::Preferences& preferences = platform::preferences();
  std::vector<wire::StatisticUpdate> list = {
      statistic(stats::kHighScore, value),
      statistic(stats::kHighScore1, preferences.get_int(keys::kHighScore1)),
      statistic(stats::kHighScore2, preferences.get_int(keys::kHighScore2)),
      statistic(stats::kHighScore3, preferences.get_int(keys::kHighScore3)),
  };
  const std::string country = preferences.get_string(keys::kCountry);
  // With 500 as value and "Norway" stored, a fifth entry Norway = 500 joins the four fixed ones.
  if (!country.empty()) list.push_back(statistic(country, value));
  return list;
}

std::vector<wire::StatisticUpdate> FirstScoresStatistics(int value) {
  return {statistic(stats::kHighScore, value), statistic(stats::kHighScore1, value),
          statistic(stats::kHighScore2, value), statistic(stats::kHighScore3, value)};
}

std::vector<wire::StatisticUpdate> FirstCountryScoreStatistics(std::string_view country_name, int value) {
  return {statistic(country_name, value)};
}

void PostStatistics(std::vector<wire::StatisticUpdate> statistics,
                    platform::ResultHandler<wire::UpdatePlayerStatisticsResult> on_success,
                    platform::FailureHandler on_failure) {
  platform::backend().UpdatePlayerStatistics(StatisticsRequest(std::move(statistics)), std::move(on_success),
                                             std::move(on_failure));
}

void LogScorePosted() { platform::log().info(kScorePostedLine); }

void LogCountryScorePosted() { platform::log().info(kCountryScorePostedLine); }

void ReportScorePostFailure(const platform::BackendError& failure) {
  ReportBackendFailure(kScorePostFailedLine, failure);
}

}  // namespace online
