#pragma once
// A local date and time as one number: the seconds from 1970-01-01 00:00 to
// it, counted as if the local clock were UTC. Lists keep the time a check
// result came in this form; it reads back as the same wall-clock time
// whatever time zone the machine is in later.

#include <cstdint>

#include "text/local_time.h"

namespace vk {

// 0 for an invalid time (and for 1970-01-01 00:00 itself, which no result has).
std::int64_t LocalTimeCount(const LocalTime& time);

// The local time of a count; a default (invalid) LocalTime for 0 or less.
LocalTime LocalTimeOfCount(std::int64_t count);

}  // namespace vk
