#pragma once

namespace vk {

// A local calendar date and time as the clock reports it.
struct LocalTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;
  int second = 0;
};

bool IsValidLocalTime(const LocalTime& time);

}  // namespace vk
