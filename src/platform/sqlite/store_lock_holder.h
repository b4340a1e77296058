#pragma once
// Who holds the store's lock. The program that takes the lock writes its name
// and process id into the lock file; one that finds the lock taken reads them,
// so it can say which program to close or wait for.

#include <string>

namespace vk {

struct StoreLockHolder {
  std::string program;  // "velkarin", "velkarin-cli", …; empty when not known
  long pid = 0;
};

// The window program's name: a holder of that name has a window to close.
inline constexpr const char* kWindowProgramName = "velkarin";

// Writes this process as the holder into the lock file it has just locked.
void WriteStoreLockHolder(int lockFd);

// The holder written into the lock file at path; empty when there is none
// (a lock file of an older version, or one not written yet).
StoreLockHolder ReadStoreLockHolder(const std::string& lockPath);

}  // namespace vk
