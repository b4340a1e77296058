#pragma once
// Time stamps and dates as the log and the overdue store write them.

#include <string>

#include "text/local_time.h"

namespace vk {

// style 0..3 (others count as 0): Chinese, "-"/":", "/", digits only.
// part 0..5 (others count as 0): date and time, date, month and day, time,
// hour and minute, minute and second. Returns GBK; empty for an invalid time.
std::string FormatTimeText(const LocalTime& time, int style, int part, bool twentyFourHourClock);

}  // namespace vk
