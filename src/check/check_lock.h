#pragma once
// The one lock that guards a check run's counters. Never held across a request.
// Lock order: it is taken last, after CheckRunState's rows lock where both
// are held (check/check_run.h); while it is held no other lock is taken, the
// plate list's own lock included.

#include <mutex>

namespace vk {

void CreateCheckLock();
std::mutex& CheckLock();

}  // namespace vk
