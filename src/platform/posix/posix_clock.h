#pragma once
// ClockPort from the C library: local time and the locale's time format.

#include "ports/clock_port.h"

namespace vk {

class PosixClock : public ClockPort {
 public:
  LocalTime Now() override;
  // Follows the user's LC_TIME: a time format written with a 12-hour hour
  // (%I, %l or %r) means a 12-hour clock; everything else, and no locale, 24.
  bool IsTwentyFourHourClock() override;
  std::int64_t SteadyMilliseconds() override;
};

}  // namespace vk
