#include "platform/posix/posix_update_system.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/posix/instance_marker.h"
#include "platform/posix/posix_system.h"

extern char** environ;

namespace vk {

std::string PosixUpdateSystem::ExecutablePath() { return RunningProgramPath(); }

bool PosixUpdateSystem::IsWritableDirectory(const std::string& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool PosixUpdateSystem::MakePrivateDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

bool PosixUpdateSystem::MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

bool PosixUpdateSystem::Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool PosixUpdateSystem::IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PosixUpdateSystem::SameFile(const std::string& first, const std::string& second) {
  struct stat a {}, b {};
  return ::lstat(first.c_str(), &a) == 0 && ::lstat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool PosixUpdateSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixUpdateSystem::Link(const std::string& existing, const std::string& newName) {
  return ::link(existing.c_str(), newName.c_str()) == 0;
}

bool PosixUpdateSystem::RemoveFile(const std::string& path) { return ::remove(path.c_str()) == 0; }

// remove_all looks at the named path itself without following it (a link
// is removed, not emptied) and never descends into a link inside.
bool PosixUpdateSystem::RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return !ec;
}

bool PosixUpdateSystem::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // posix_spawn reports a program that cannot be executed as a failure.
  // The new program gets a session of its own, so it outlives this one's group.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return error == 0;
}

void PosixUpdateSystem::LetGoOfInstance() { ReleaseInstanceMarker(); }

void PosixUpdateSystem::TakeBackInstance() { RetakeInstanceMarker(); }

void PosixUpdateSystem::EndProcess(int code) {
  std::fflush(nullptr);
  // The process tests hold the old program here, after it started its
  // successor, until they let it go: the successor then surely meets it still
  // running, as on a slow machine, and starts only if the marker was handed on.
  if (const char* release = std::getenv(kHoldEndVariable); release && *release) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::access(release, F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::_exit(code);
}

}  // namespace vk
