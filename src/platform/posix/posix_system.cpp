#include "platform/posix/posix_system.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vk {

std::string InstanceMarkerFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') return runtime;
  if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.cache/velkarin";
  return {};
}

// The marker is an exclusive lock on a per-user file. Taking the lock is the
// test and the creation in one atomic step, and the kernel drops it when the
// process ends in any way, killed included; a stale file left behind is harmless.
MarkerOutcome PosixSystem::AcquireInstanceMarker(const std::string& name) {
  std::string folder = InstanceMarkerFolder();
  if (folder.empty() || !CreateDirectories(folder)) return MarkerOutcome::Failed;
  std::string path = folder + "/" + name + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return MarkerOutcome::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return MarkerOutcome::Acquired;  // fd stays open for life
  int error = errno;
  ::close(fd);
  return error == EWOULDBLOCK ? MarkerOutcome::HeldElsewhere : MarkerOutcome::Failed;
}

std::string PosixSystem::RunDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

bool PosixSystem::CreateDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

bool PosixSystem::IsDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

void PosixSystem::ReleaseFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace vk
