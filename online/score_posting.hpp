// Posting scores as player statistics: the three lists that are posted, read from the
// preferences when built, the post itself, and the pieces the posting components' handlers
// share. Used by Score, MainMenu and loadingscreen, each through its own SubmitScore.
#pragma once

#include <string_view>
#include <vector>

#include "platform/backend.hpp"
#include "wire/record_types.hpp"

namespace online {

inline constexpr std::string_view kScorePostedLine = "Successfully submitted high score";
inline constexpr std::string_view kCountryScorePostedLine = "Successfully submitted Country score";
inline constexpr std::string_view kScorePostFailedLine =
    "Something went wrong with your Update score API call. Here's some debug information:";

// "HighScore" = value, "HighScore1" to "HighScore3" as stored, the stored "Country" = value.
// Without a stored country the country statistic is left out: a statistic with an empty name
// is refused and would fail the whole post, the global scores with it.
std::vector<wire::StatisticUpdate> BestTotalStatistics(int value);
// "HighScore" and "HighScore1" to "HighScore3", each = value.
std::vector<wire::StatisticUpdate> FirstScoresStatistics(int value);
// The country statistic `country_name` = value.
std::vector<wire::StatisticUpdate> FirstCountryScoreStatistics(std::string_view country_name, int value);

// Sends one UpdatePlayerStatistics with the list and returns at once.
void PostStatistics(std::vector<wire::StatisticUpdate> statistics,
                    platform::ResultHandler<wire::UpdatePlayerStatisticsResult> on_success,
                    platform::FailureHandler on_failure);

// The success handlers' log lines.
void LogScorePosted();
void LogCountryScorePosted();
// The failure handlers' shared steps: the warning, the report as an error, NetProblemMessage.
void ReportScorePostFailure(const platform::BackendError& failure);

}  // namespace online
