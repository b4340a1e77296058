/*
 * Picks a wait: Retry-After capped at 600 seconds, else doubling, so a seventh answer in a row
 * gives 64, cut to 60.
 */
#include "check/slow_down.h"

#include <algorithm>

namespace vk {

std::int64_t SlowDownWaitSeconds(int inARow, std::int64_t retryAfterSeconds) {
  if (retryAfterSeconds >= 0) return std::min(retryAfterSeconds, SlowDown::kLongestRetryAfterSeconds);
  std::int64_t wait = 1;
  for (int n = 1; n < inARow && wait < SlowDown::kLongestBackoffSeconds; ++n) wait *= 2;
  return std::min(wait, SlowDown::kLongestBackoffSeconds);
}

}  // namespace vk
