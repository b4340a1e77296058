#pragma once
// Whole files, read and written in one go. Paths are the system's own bytes
// (UTF-8 here), contents are bytes. Callable from any thread.

#include <string>

namespace vk {

class FilesPort {
 public:
  virtual ~FilesPort() = default;
  // False when the file cannot be read; contents is then left alone.
  virtual bool ReadWholeFile(const std::string& path, std::string& contents) = 0;
  // Creates the file or replaces all of it; false when that failed.
  virtual bool WriteWholeFile(const std::string& path, const std::string& contents) = 0;
};

}  // namespace vk
