#pragma once
// The files an update leaves in the run directory, and the test every rename
// target has to pass.

#include <string>
#include <string_view>

namespace vk {

struct LatestVersionRecord;

// What the running program is renamed to while its successor moves in.
inline constexpr const char* kOldProgramName = "oldVelkarin";

struct UpdateFileNames {
  std::string archiveFile;    // archiveName + ".zip": the download
  std::string extractedFile;  // archiveName: the program as the archive holds it
  std::string versionedFile;  // archiveName + "[" + latestVersion + "]": started at the end
  std::string oldFile;        // kOldProgramName
  // The same names as full paths in the run directory.
  std::string archivePath, extractedPath, versionedPath, oldPath;
};

UpdateFileNames UpdateFileNamesFor(const std::string& runDirectory, const LatestVersionRecord& record);

// True when path is a full path ("/" first) whose file-name part (after the
// last "/") is not empty and holds none of ? \ < > * | : and the double quote.
bool IsValidFullPath(std::string_view path);

}  // namespace vk
