#pragma once
// A private temporary folder for one test, removed with everything in it when
// the test is done.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vk::test {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "velkarin") {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace vk::test
