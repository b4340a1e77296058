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
    WriteWholeFile(path, SerializeSettings(defaults));
    return {defaults, {}};
  }
  std::string contents;
  if (!ReadWholeFile(path, contents)) return ParseSettings("");
  return ParseSettings(contents);
}

}  // namespace vk
