// Wall-clock time for the backend: the clock it reads (settable, so tests can move time), and
// the text and number forms that records and answers use.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace backend {

using TimePoint = std::chrono::system_clock::time_point;
using Clock = std::function<TimePoint()>;

Clock system_clock();

// ISO 8601 UTC with milliseconds: "2024-05-01T10:00:00.123Z".
std::string iso8601(TimePoint time);
std::int64_t to_millis(TimePoint time);
TimePoint from_millis(std::int64_t millis);

}  // namespace backend
