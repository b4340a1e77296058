#pragma once
// Unpacking the update archive (minizip) into a folder of its own. Only
// regular files and folders come out, and only below that folder: an entry
// named with an absolute path, a drive letter, a backslash or a ".." step, and
// every link, is skipped. Executable bits of the entries are kept.
//
// Entry names become UTF-8 file names. A name under the UTF-8 flag must be
// UTF-8; one without it is GBK when it is valid GBK (what zip tools on Chinese
// Windows write), else UTF-8 when it is that; a name that is neither has no
// file name here and is not extracted. "." steps and empty ones ("./abc",
// "lib//x") are dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Whether an entry of that name may be written below the target folder.
bool IsSafeEntryName(std::string_view name);

// The UTF-8 name of an entry's raw name (utf8Flag: the entry's general
// purpose bit 11), by the rules above; false when it has none.
bool DecodeEntryName(std::string_view raw, bool utf8Flag, std::string& name);

struct ExtractionResult {
  bool ok = false;                    // false: unreadable archive, a damaged entry, a write that failed
  bool writeFailed = false;           // the folder could not take a file: no fault of the archive
  std::vector<std::string> files;     // relative paths written (UTF-8, plain), in archive order
  std::vector<std::string> folders;   // folders the archive names as entries of their own
  std::vector<std::string> skipped;   // entry names left out (unsafe names, links)
  std::vector<std::string> undecodable;  // raw names of no known encoding, left out
};

// Extracts zipPath into folder, which must exist (and should be new and
// private: existing files are never overwritten). Stops at maxBytes of
// unpacked data in all (a small archive must not fill the disk).
ExtractionResult ExtractArchive(const std::string& zipPath, const std::string& folder, std::uint64_t maxBytes);

}  // namespace vk
