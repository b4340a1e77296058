// The update's path rules (src/update): the names of the archive's entries
// and the archive name of the release record both come from the update
// source, and must never lead outside the folder they are written to.
//
// Input: a name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_check.h"
#include "update/archive_extraction.h"
#include "update/update_paths.h"
#include "update/update_record.h"

namespace {

const std::filesystem::path kRoot = "/target/folder";

// Where the system puts root + "/" + name: a file-system call sees the bytes
// up to the first NUL.
std::filesystem::path Resolved(std::string_view name) {
  const std::string systemName(std::string(name).c_str());
  return (kRoot / systemName).lexically_normal();
}

bool IsUnderRoot(const std::filesystem::path& path, bool childOnly) {
  const auto [rootEnd, pathAt] = std::mismatch(kRoot.begin(), kRoot.end(), path.begin(), path.end());
  if (rootEnd != kRoot.end()) return false;
  const std::size_t below = static_cast<std::size_t>(std::distance(pathAt, path.end()));
  return childOnly ? below == 1 : true;
}

bool HasDotDotStep(std::string_view name) {
  for (const auto& step : std::filesystem::path(std::string(name))) {
    if (step == "..") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);

  if (vk::IsSafeEntryName(name)) {
    // Relative, no ".." step, no backslash or drive letter, and below the
    // folder once the system has read it.
    FUZZ_CHECK(!name.empty() && !name.starts_with('/'));
    FUZZ_CHECK(name.find_first_of("\\:") == std::string_view::npos && !HasDotDotStep(name));
    FUZZ_CHECK(IsUnderRoot(Resolved(name), false));
  }

  if (vk::IsPlainFileName(name)) {
    // A file right in the run directory, and so are the names made from it.
    FUZZ_CHECK(IsUnderRoot(Resolved(name), true));
    vk::LatestVersionRecord record;
    record.archiveName = std::string(name);
    record.latestVersion = "2.1.0";
    const vk::UpdateFileNames names = vk::UpdateFileNamesFor(kRoot.string(), record);
    FUZZ_CHECK(IsUnderRoot(Resolved(names.archiveFile), true) && IsUnderRoot(Resolved(names.extractedFile), true));
    FUZZ_CHECK(vk::IsValidFullPath(names.archivePath) && vk::IsValidFullPath(names.extractedPath) &&
               vk::IsValidFullPath(names.versionedPath));
  }

  if (vk::IsValidFullPath(name)) {
    FUZZ_CHECK(name.starts_with('/') && !name.ends_with('/'));
    const std::string_view fileName = name.substr(name.rfind('/') + 1);
    FUZZ_CHECK(fileName.find_first_of("?\\<>*|:\"") == std::string_view::npos);
  }
  return 0;
}
