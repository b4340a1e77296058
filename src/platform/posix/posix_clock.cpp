/*
 * Asks the system afresh on each call for local time, clock style and steady milliseconds, keeping
 * no state.
 */
#include "platform/posix/posix_clock.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <ctime>
#include <string>

namespace vk {

LocalTime PosixClock::Now() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (!localtime_r(&now, &parts)) return {};
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool PosixClock::IsTwentyFourHourClock() {
  // A locale object of our own: setlocale would change the whole process.
  locale_t locale = newlocale(LC_TIME_MASK, "", nullptr);
  if (!locale) return true;
  std::string format = nl_langinfo_l(T_FMT, locale);
  freelocale(locale);
  // "%I:%M:%S %p" matches the first entry; "%H:%M:%S" matches none and counts as 24-hour.
  for (const char* twelveHour : {"%I", "%l", "%r"}) {
    if (format.find(twelveHour) != std::string::npos) return false;
  }
  return true;
}

// The starting point is arbitrary, so only differences between two readings mean anything.
std::int64_t PosixClock::SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vk
