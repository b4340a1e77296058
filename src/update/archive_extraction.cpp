#include "update/archive_extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <memory>

namespace vk {

namespace {

constexpr int kUnixHost = 3;  // "version made by" high byte of entries written on Unix

struct ZipCloser {
  void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The Unix mode bits an entry carries, 0 when it came from elsewhere.
unsigned UnixMode(const unz_file_info64& info) {
  return (info.version >> 8) == kUnixHost ? static_cast<unsigned>(info.external_fa >> 16) : 0;
}

// Creates every folder of relative path's parents below folder.
bool MakeParents(const std::string& folder, const std::string& relative) {
  for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
    const std::string dir = folder + "/" + relative.substr(0, slash);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

// Writes the current entry to a new file; never follows or replaces anything.
bool WriteEntry(unzFile zip, const std::string& path, bool executable, std::uint64_t& budget) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executable ? 0755 : 0644);
  FdCloser closer{fd};
  bool ok = fd >= 0;
  char buffer[64 * 1024];
  while (ok) {
    const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 || static_cast<std::uint64_t>(n) > budget) {
      ok = false;
      break;
    }
    budget -= static_cast<std::uint64_t>(n);
    for (int written = 0; ok && written < n;) {
      const ssize_t w = ::write(fd, buffer + written, static_cast<std::size_t>(n - written));
      if (w <= 0) ok = false;
      else written += static_cast<int>(w);
    }
  }
  // Closing checks the entry's CRC once all of it was read.
  const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
  return ok && crcOk;
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.starts_with('/')) return false;
  // A backslash is a separator elsewhere, a colon makes a drive letter or a
  // stream name: neither belongs in a release. A NUL ends the name where the
  // system reads it, so "..\0x" would be the parent folder.
  if (name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view step = name.substr(start, end - start);
    if (step == "..") return false;
    start = end + 1;
  }
  return true;
}

ExtractionResult ExtractArchive(const std::string& zipPath, const std::string& folder, std::uint64_t maxBytes) {
  ExtractionResult result;
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(zipPath.c_str()));
  if (!zip) return result;
  unzFile z = zip.get();
  std::uint64_t budget = maxBytes;
  int status = unzGoToFirstFile(z);
  for (; status == UNZ_OK; status = unzGoToNextFile(z)) {
    unz_file_info64 info{};
    char rawName[4096];
    if (unzGetCurrentFileInfo64(z, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) return result;
    const std::string name(rawName, info.size_filename < sizeof rawName ? info.size_filename : sizeof rawName - 1);
    const unsigned mode = UnixMode(info);
    if (!IsSafeEntryName(name) || S_ISLNK(mode) || (mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode))) {
      result.skipped.push_back(name);
      continue;
    }
    const bool isFolder = name.ends_with('/');
    const std::string relative = isFolder ? name.substr(0, name.size() - 1) : name;
    if (relative.empty() || !MakeParents(folder, relative + (isFolder ? "/" : ""))) {
      if (relative.empty()) continue;
      return result;
    }
    if (isFolder) continue;
    if (!WriteEntry(z, folder + "/" + relative, (mode & 0111) != 0, budget)) return result;
    result.files.push_back(relative);
  }
  // Anything but the end of the list is a damaged directory of entries.
  result.ok = status == UNZ_END_OF_LIST_OF_FILE;
  return result;
}

}  // namespace vk
