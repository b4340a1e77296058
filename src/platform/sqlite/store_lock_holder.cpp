#include "platform/sqlite/store_lock_holder.h"

#include <errno.h>
#include <unistd.h>

#include <fstream>

namespace vk {

void WriteStoreLockHolder(int lockFd) {
  // "pid program\n": the line a later reader takes apart.
  const std::string line = std::to_string(::getpid()) + ' ' + program_invocation_short_name + '\n';
  if (::ftruncate(lockFd, 0) != 0) return;
  // A holder not written only makes a refusal less precise.
  [[maybe_unused]] const ssize_t written = ::pwrite(lockFd, line.data(), line.size(), 0);
}

StoreLockHolder ReadStoreLockHolder(const std::string& lockPath) {
  StoreLockHolder holder;
  std::ifstream line(lockPath);
  if (!(line >> holder.pid >> holder.program) || holder.pid <= 0) return {};
  return holder;
}

}  // namespace vk
