#include "update/archive_extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "text/encoding.h"

namespace vk {

namespace {

constexpr int kUnixHost = 3;  // "version made by" high byte of entries written on Unix
constexpr unsigned long kUtf8NameFlag = 1 << 11;  // general purpose bit 11: the name is UTF-8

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

enum class EntryWrite { Written, Damaged, WriteFailed };

// Writes the current entry to a new file; never follows or replaces anything.
EntryWrite WriteEntry(unzFile zip, const std::string& path, bool executable, std::uint64_t& budget) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return EntryWrite::Damaged;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executable ? 0755 : 0644);
  FdCloser closer{fd};
  // A name taken already is the archive's own doing: it holds it twice.
  EntryWrite result = fd >= 0 ? EntryWrite::Written : errno == EEXIST ? EntryWrite::Damaged : EntryWrite::WriteFailed;
  char buffer[64 * 1024];
  while (result == EntryWrite::Written) {
    const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 || static_cast<std::uint64_t>(n) > budget) {
      result = EntryWrite::Damaged;
      break;
    }
    budget -= static_cast<std::uint64_t>(n);
    for (int written = 0; result == EntryWrite::Written && written < n;) {
      const ssize_t w = ::write(fd, buffer + written, static_cast<std::size_t>(n - written));
      if (w <= 0) result = EntryWrite::WriteFailed;
      else written += static_cast<int>(w);
    }
  }
  // Closing checks the entry's CRC once all of it was read.
  const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
  return result == EntryWrite::Written && !crcOk ? EntryWrite::Damaged : result;
}

// Every byte ASCII or part of a GBK pair that the code page knows.
bool IsValidGbk(std::string_view bytes) {
  if (!IsGbkShaped(bytes)) return false;
  // A pair of the right shape that GBK leaves unassigned decodes to U+FFFD.
  return GbkToUtf8(bytes).find("\xEF\xBF\xBD") == std::string::npos;
}

// The name without "." and empty steps; a folder keeps its closing "/".
std::string WithoutDotSteps(std::string_view name) {
  std::string plain;
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view step = name.substr(start, end - start);
    if (!step.empty() && step != ".") {
      if (!plain.empty()) plain.push_back('/');
      plain.append(step);
    }
    start = end + 1;
  }
  if (!plain.empty() && name.ends_with('/')) plain.push_back('/');
  return plain;
}

}  // namespace

bool DecodeEntryName(std::string_view raw, bool utf8Flag, std::string& name) {
  if (!utf8Flag && IsValidGbk(raw)) {
    name = GbkToUtf8(raw);
    return true;
  }
  if (!IsValidUtf8(raw)) return false;
  name = std::string(raw);
  return true;
}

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
    const std::string raw(rawName, info.size_filename < sizeof rawName ? info.size_filename : sizeof rawName - 1);
    std::string name;
    if (!DecodeEntryName(raw, (info.flag & kUtf8NameFlag) != 0, name)) {
      result.undecodable.push_back(raw);
      continue;
    }
    const unsigned mode = UnixMode(info);
    if (!IsSafeEntryName(name) || S_ISLNK(mode) || (mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode))) {
      result.skipped.push_back(name);
      continue;
    }
    const std::string plain = WithoutDotSteps(name);
    const bool isFolder = plain.ends_with('/');
    const std::string relative = isFolder ? plain.substr(0, plain.size() - 1) : plain;
    if (relative.empty()) continue;  // the archive's own top folder, "./"
    if (!MakeParents(folder, relative + (isFolder ? "/" : ""))) {
      // A folder where the archive had a file already is its own doing.
      result.writeFailed = errno != EEXIST && errno != ENOTDIR;
      return result;
    }
    if (isFolder) {
      result.folders.push_back(relative);
      continue;
    }
    const EntryWrite written = WriteEntry(z, folder + "/" + relative, (mode & 0111) != 0, budget);
    if (written != EntryWrite::Written) {
      result.writeFailed = written == EntryWrite::WriteFailed;
      return result;
    }
    result.files.push_back(relative);
  }
  // Anything but the end of the list is a damaged directory of entries.
  result.ok = status == UNZ_END_OF_LIST_OF_FILE;
  return result;
}

}  // namespace vk
