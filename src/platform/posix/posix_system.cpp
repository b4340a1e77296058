/*
 * File system errors land in an error_code, so callers get an empty string or false, not an
 * exception.
 */
#include "platform/posix/posix_system.h"

#include "platform/posix/instance_marker.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace vk {

MarkerOutcome PosixSystem::AcquireInstanceMarker(const std::string& name) {
  return AcquireInstanceMarkerAt(InstanceMarkerAddress(name, ::getuid()));
}

std::string RunningProgramPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string PosixSystem::RunDirectory() {
  const std::string program = RunningProgramPath();
  std::error_code ec;
  // Falls back to the working directory when the link cannot be read; otherwise /opt/vk/app gives
  // /opt/vk.
  if (program.empty()) return std::filesystem::current_path(ec).string();
  return std::filesystem::path(program).parent_path().string();
}

bool PosixSystem::CreateDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories returns false for a directory that already exists, so success is judged by
  // what stands there afterwards.
  return std::filesystem::is_directory(path, ec);
}

bool PosixSystem::IsDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

void PosixSystem::ReleaseFreeMemory() {
#ifdef __GLIBC__
  // A glibc extension; elsewhere this method does nothing.
  malloc_trim(0);
#endif
}

}  // namespace vk
