#include "check/check_lock.h"

namespace vk {

// A function-local static is made once, thread-safely, and lives until the
// process ends; creating it early only fixes when that happens.
std::mutex& CheckLock() {
  static std::mutex lock;
  return lock;
}

void CreateCheckLock() { CheckLock(); }

}  // namespace vk
