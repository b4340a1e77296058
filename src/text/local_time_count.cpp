/*
 * Converts between a calendar time and one second count, both ways by way of whole days plus the
 * seconds within the day.
 */
#include "text/local_time_count.h"

#include <chrono>

namespace vk {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

}  // namespace

std::int64_t LocalTimeCount(const LocalTime& time) {
  if (!IsValidLocalTime(time)) return 0;
  using namespace std::chrono;
  // std::chrono::day is written in full because the variable being declared already hides the
  // short name.
  const sys_days day{year{time.year} / month{static_cast<unsigned>(time.month)} / std::chrono::day{static_cast<unsigned>(time.day)}};
  return static_cast<std::int64_t>(day.time_since_epoch().count()) * kSecondsPerDay + time.hour * 3600 +
         time.minute * 60 + time.second;
}

LocalTime LocalTimeOfCount(std::int64_t count) {
  // Times before 1970 count negative and so do not read back; below, quotient and remainder are
  // never negative.
  if (count <= 0) return {};
  using namespace std::chrono;
  const sys_days day{days{count / kSecondsPerDay}};
  const year_month_day date{day};
  // A count of 90061 is day 1 with 3661 left: 1970-01-02 01:01:01.
  const std::int64_t inDay = count % kSecondsPerDay;
  LocalTime time;
  time.year = static_cast<int>(date.year());
  time.month = static_cast<int>(static_cast<unsigned>(date.month()));
  time.day = static_cast<int>(static_cast<unsigned>(date.day()));
  time.hour = static_cast<int>(inDay / 3600);
  time.minute = static_cast<int>(inDay / 60 % 60);
  time.second = static_cast<int>(inDay % 60);
  return time;
}

}  // namespace vk
