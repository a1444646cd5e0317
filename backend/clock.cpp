/*
 * Supplies the system clock and converts time points to and from epoch milliseconds and UTC text.
 */
#include "backend/clock.hpp"

#include <cstdio>
#include <ctime>

namespace backend {

Clock system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::string iso8601(TimePoint time) {
  std::int64_t millis = to_millis(time);
  std::int64_t seconds = millis / 1000;
  std::int64_t rest = millis % 1000;
  // Division truncates toward zero, so times before 1970 leave a negative remainder: -1 ms gives
  // second 0, rest -1, corrected here to second -1, rest 999.
  if (rest < 0) {
    rest += 1000;
    seconds -= 1;
  }
  std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // Fills the caller's struct, so concurrent calls share no static buffer.
  gmtime_r(&whole, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(rest));
  return text;
}

std::int64_t to_millis(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

TimePoint from_millis(std::int64_t millis) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::milliseconds(millis)));
}

}  // namespace backend
