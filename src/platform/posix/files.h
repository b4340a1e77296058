#pragma once
// Whole-file reads and writes. Paths are the system's own bytes (UTF-8 here).

#include <string>

namespace vk {

bool ReadWholeFile(const std::string& path, std::string& contents);
// Writes through a temporary file and a rename, so a crash never leaves half a file.
bool WriteWholeFile(const std::string& path, const std::string& contents);

}  // namespace vk
