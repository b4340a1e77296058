#pragma once
// A small file system of a test's own: a tmpfs of a given size, mounted on a
// private folder, that the test can fill to the last byte, free again or
// make read-only, as a full disk or a read-only data folder is.
//
// It needs the right to mount (root, as the tests run in CI). The mount is
// made in a mount namespace of this process's own where it can be, so it
// goes with the process even when a test dies half way, and the rest of the
// machine never sees it.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"

namespace vk::test {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes) {
    static const bool ownNamespace =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)ownNamespace;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (folder_.Made() && ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::string("tmpfs 无法挂载 / cannot mount a tmpfs: ") + std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return folder_.Path(); }
  std::string File(const std::string& name) const { return folder_.File(name); }

  // Fills the file system until at most leave bytes are free; true when it is.
  bool Fill(std::size_t leave) {
    const int fd = ::open(File(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'f');
    while (Free() > leave)
      if (::write(fd, block.data(), block.size()) <= 0) break;
    ::close(fd);
    return Free() <= leave;
  }
  // Gives back what Fill took.
  void Unfill() { ::unlink(File(".filler").c_str()); }

  bool SetReadOnly(bool readOnly) {
    return ::mount(nullptr, Path().c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
  }

  std::size_t Free() const {
    struct statvfs fs {};
    return ::statvfs(Path().c_str(), &fs) == 0 ? fs.f_bavail * fs.f_frsize : 0;
  }

 private:
  ScratchFolder folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace vk::test
