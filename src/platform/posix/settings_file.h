#pragma once

#include <string>

#include "app/settings.h"

namespace vk {

// Reads the settings file at path. A missing file gives the defaults and is
// written with them, so the user finds every entry to edit; a damaged one is
// left as it is for the user to mend.
SettingsReadResult LoadSettingsFile(const std::string& path);

}  // namespace vk
