#pragma once
// The local clock and the user's time-format preference.

#include "text/local_time.h"

namespace vk {

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  virtual LocalTime Now() = 0;
  virtual bool IsTwentyFourHourClock() = 0;
};

}  // namespace vk
