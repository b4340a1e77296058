#pragma once
// How a check run answers a query service that asks it to slow down (HTTP
// 429 or 503): the plate is asked again later instead of failing, after the
// wait the answer's Retry-After names, else after a wait that doubles with
// every such answer in a row.

#include <cstdint>

namespace vk {

struct SlowDown {
  // The fifth such answer for one plate ends it as failed, with the status as its note.
  static constexpr int kMostAnswersPerPlate = 5;
  // A Retry-After beyond this is taken as this.
  static constexpr std::int64_t kLongestRetryAfterSeconds = 600;
  // Without Retry-After: 1, 2, 4 … seconds, never more than this.
  static constexpr std::int64_t kLongestBackoffSeconds = 60;
};

// The seconds to wait after the run's inARow-th slow-down answer in a row
// (from 1; an answer with status 200 starts the count again): retryAfter,
// capped, when the answer gave one (0 or more), else the doubling wait.
std::int64_t SlowDownWaitSeconds(int inARow, std::int64_t retryAfterSeconds);

}  // namespace vk
