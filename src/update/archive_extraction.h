#pragma once
// Unpacking the update archive (minizip) into a folder of its own. Only
// regular files and folders come out, and only below that folder: an entry
// named with an absolute path, a drive letter, a backslash or a ".." step, and
// every link, is skipped. Executable bits of the entries are kept.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Whether an entry of that name may be written below the target folder.
bool IsSafeEntryName(std::string_view name);

struct ExtractionResult {
  bool ok = false;                    // false: unreadable archive, a damaged entry, a write that failed
  std::vector<std::string> files;     // relative paths written, in archive order
  std::vector<std::string> skipped;   // entry names left out (unsafe names, links)
};

// Extracts zipPath into folder, which must exist (and should be new and
// private: existing files are never overwritten). Stops at maxBytes of
// unpacked data in all (a small archive must not fill the disk).
ExtractionResult ExtractArchive(const std::string& zipPath, const std::string& folder, std::uint64_t maxBytes);

}  // namespace vk
