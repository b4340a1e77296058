#pragma once
// The one lock that guards a check run's counters. Never held across a request.

#include <mutex>

namespace vk {

void CreateCheckLock();
std::mutex& CheckLock();

}  // namespace vk
