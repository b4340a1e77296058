#include "platform/posix/files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace vk {

bool ReadWholeFile(const std::string& path, std::string& contents) {
  // A folder opens as a stream too and reads as empty: that is no file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  contents = buffer.str();
  return true;
}

namespace {

// The system's own limit on links followed in one name.
constexpr int kMostLinks = 40;

bool WriteAll(int fd, const std::string& contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// A temporary file of its own next to path, made with mode less the umask
// (mkstemp would make it 0600 whatever the umask says). Two writers of the
// same path, even in one process, never share one.
int CreateTemporaryBeside(const std::string& path, mode_t mode, std::string& temporary) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".";
    for (int i = 0; i < 6; ++i) temporary.push_back(kLetters[pick(random)]);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Straight into what the name stands for, as a shell's ">" would: a FIFO, a
// device, or the file a link to another process's open file stands for.
bool WriteInPlace(const std::string& path, const std::string& contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, contents);
  struct stat st {};
  if (ok && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ok = ::fsync(fd) == 0;
  return (::close(fd) == 0) && ok;
}

// A link in /proc (where /dev/stdout and /dev/fd/N lead) stands for a file
// this process has open, a pipe or a terminal as often as a file: it names
// no place a file could be put.
bool IsLinkToAnOpenFile(const std::string& link) {
  struct statfs fs {};
  return ::statfs(FolderOf(link).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The descriptor of this process that link (in /proc) stands for: N for
// /proc/<our pid>/fd/N or /proc/<our pid>/task/<tid>/fd/N (where
// /proc/self, /proc/thread-self, /dev/fd and /dev/stdout lead), -1 for a link
// of another process or a descriptor not open.
int OwnDescriptorOfLink(const std::string& link) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::canonical(FolderOf(link), ec);
  if (ec || folder.filename() != "fd") return -1;
  const std::string ours = "/proc/" + std::to_string(::getpid());
  const std::filesystem::path owner = folder.parent_path();
  const bool own = owner == ours || (owner.parent_path().filename() == "task" && owner.parent_path().parent_path() == ours);
  const std::string number = std::filesystem::path(link).filename().string();
  if (!own || number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int fd = std::stoi(number);
  return ::fcntl(fd, F_GETFD) == -1 ? -1 : fd;
}

enum class OutputWay { Replace, InPlace, Descriptor, Refuse };

// Where a name the user gave leads: its symbolic links followed one at a
// time to target, and how target is to be written (for Descriptor: through
// descriptor, one this process has open).
OutputWay FollowOutputName(const std::string& path, std::string& target, int& descriptor) {
  target = path;
  descriptor = -1;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return OutputWay::Replace;  // a new name (or one that will fail)
    if (S_ISREG(st.st_mode)) return OutputWay::Replace;
    if (!S_ISLNK(st.st_mode)) return OutputWay::InPlace;
    if (IsLinkToAnOpenFile(target)) {
      // Reopening it would start a file at its beginning (and truncate it)
      // where the shell opened it for appending or has written half of it.
      descriptor = OwnDescriptorOfLink(target);
      return descriptor >= 0 ? OutputWay::Descriptor : OutputWay::InPlace;
    }
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return OutputWay::Refuse;
    target = next.is_absolute() ? next.string() : (std::filesystem::path(FolderOf(target)) / next).string();
  }
  return OutputWay::Refuse;  // a loop of links
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& contents, FileAccess access) {
  std::error_code ec;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);

  std::string temporary;
  const int fd = CreateTemporaryBeside(path, access == FileAccess::OwnerOnly ? 0600 : 0666, temporary);
  if (fd < 0) return false;
  // A file replaced keeps its mode, unless it is to be private now.
  struct stat existing {};
  if (access == FileAccess::Usual && ::stat(path.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

  // On disk before the rename, and the rename itself on disk before we say
  // yes: after a power loss the name holds the whole old or the whole new
  // file, never an empty one that would then be trusted (the day's overdue list).
  bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool WriteOutputFile(const std::string& path, const std::string& contents) {
  std::string target;
  int descriptor = -1;
  switch (FollowOutputName(path, target, descriptor)) {
    case OutputWay::Replace:
      return WriteWholeFile(target, contents);
    case OutputWay::InPlace:
      return WriteInPlace(target, contents);
    case OutputWay::Descriptor:
      return WriteAll(descriptor, contents);
    case OutputWay::Refuse:
      break;
  }
  return false;
}

int OwnDescriptorNamed(const std::string& path) {
  std::string target;
  int descriptor = -1;
  return FollowOutputName(path, target, descriptor) == OutputWay::Descriptor ? descriptor : -1;
}

bool ReadNamedFile(const std::string& path, std::string& contents, std::size_t mostBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  std::string bytes;
  // A file's size known ahead is room made once; a pipe grows as it comes.
  if (ok && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= mostBytes)
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = bytes.size() + static_cast<std::size_t>(n) <= mostBytes;
    if (ok) bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (ok) contents = std::move(bytes);
  return ok;
}

}  // namespace vk
