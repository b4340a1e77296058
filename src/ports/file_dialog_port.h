#pragma once
// The common file dialog 通用对话框1 of the main window. Callable from any
// thread; blocks its caller until the user has chosen or cancelled.

#include <string>

namespace vk {

enum class FileDialogMode {
  Open = 0,  // an existing file
  Save = 1,  // a file to write
};

class FileDialogPort {
 public:
  virtual ~FileDialogPort() = default;
  // filter: GBK pairs "description|pattern" joined by "|"; defaultExtension:
  // e.g. ".txt", given to a typed name without one. True when the user chose a
  // file; path is then its full path in the system's own bytes (UTF-8).
  virtual bool ChooseFile(FileDialogMode mode, const std::string& filter, const std::string& defaultExtension,
                          std::string& path) = 0;
};

}  // namespace vk
