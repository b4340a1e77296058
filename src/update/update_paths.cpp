/*
 * Builds the file names and full paths of an update from a release record, and tests whether a
 * path can be a rename target. Both are string work alone: the disk is never asked, so a returned
 * path need not exist.
 */
#include "update/update_paths.h"

#include "update/update_record.h"

namespace vk {

UpdateFileNames UpdateFileNamesFor(const std::string& runDirectory, const LatestVersionRecord& record) {
  UpdateFileNames names;
  names.archiveFile = record.archiveName + ".zip";
  names.extractedFile = record.archiveName;
  names.versionedFile = record.archiveName + "[" + record.latestVersion + "]";
  names.oldFile = kOldProgramName;
  // A run directory of "/" keeps its one separator; "/opt/app" gains the one it lacks.
  const std::string folder = runDirectory.ends_with('/') ? runDirectory : runDirectory + "/";
  names.archivePath = folder + names.archiveFile;
  names.extractedPath = folder + names.extractedFile;
  names.versionedPath = folder + names.versionedFile;
  names.oldPath = folder + names.oldFile;
  return names;
}

bool IsValidFullPath(std::string_view path) {
  if (!path.starts_with('/')) return false;
  const std::string_view name = path.substr(path.rfind('/') + 1);
  return !name.empty() && name.find_first_of("?\\<>*|:\"") == std::string_view::npos;
}

}  // namespace vk
