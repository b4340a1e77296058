#pragma once
// The local clock, the user's time-format preference, and a steady clock
// for measuring how long things take.

#include <cstdint>

#include "text/local_time.h"

namespace vk {

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  virtual LocalTime Now() = 0;
  virtual bool IsTwentyFourHourClock() = 0;
  // Milliseconds from an arbitrary start; never goes back, whatever the
  // local time does.
  virtual std::int64_t SteadyMilliseconds() = 0;
};

}  // namespace vk
