#include "platform/posix/settings_file.h"

#include <filesystem>
#include <system_error>

#include "platform/posix/files.h"

namespace vk {

SettingsReadResult LoadSettingsFile(const std::string& path) {
  if (path.empty()) return {DefaultSettings(), {}};
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Settings defaults = DefaultSettings();
    // The settings name the query account: for the user only.
    WriteWholeFile(path, SerializeSettings(defaults), FileAccess::OwnerOnly);
    return {defaults, {}};
  }
  std::string contents;
  if (!ReadWholeFile(path, contents)) return ParseSettings("");
  return ParseSettings(contents);
}

}  // namespace vk
