#pragma once
// Whole files, read and written in one go. Paths are the system's own bytes
// (UTF-8 here), contents are bytes. Callable from any thread.

#include <string>

namespace vk {

// Who may read a file the program makes.
enum class FileAccess {
  Usual,      // a new file: read and write for all, less what the user's umask takes away
  OwnerOnly,  // 0600 (less the umask), new or replaced: it may hold credentials (the settings file)
};

class FilesPort {
 public:
  virtual ~FilesPort() = default;
  // False when the file cannot be read; contents is then left alone.
  virtual bool ReadWholeFile(const std::string& path, std::string& contents) = 0;
  // A file the program owns (the settings, the day's files): created or
  // replaced as a whole, so after a crash or a power loss the name holds the
  // old or the new file, never half of one. A replaced file keeps its mode
  // unless access is OwnerOnly. False when that failed.
  virtual bool WriteWholeFile(const std::string& path, const std::string& contents,
                              FileAccess access = FileAccess::Usual) = 0;
  // A file the user named (an export): a symbolic link is followed and its
  // target written; a name that is no regular file (a FIFO, a device,
  // /dev/stdout) is written directly; a regular file or a new name is
  // written as WriteWholeFile does. False when that failed.
  virtual bool WriteOutputFile(const std::string& path, const std::string& contents) = 0;
};

}  // namespace vk
