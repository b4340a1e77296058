#pragma once
// Whole-file reads and writes. Paths are the system's own bytes (UTF-8 here).

#include <string>

#include "ports/files_port.h"

namespace vk {

bool ReadWholeFile(const std::string& path, std::string& contents);
// Writes through a temporary file and a rename, so a crash never leaves half
// a file; the rename replaces whatever the name was, a symbolic link included.
// For the program's own files.
bool WriteWholeFile(const std::string& path, const std::string& contents, FileAccess access = FileAccess::Usual);
// For a file the user named (FilesPort::WriteOutputFile): follows symbolic
// links, writes FIFOs, devices and the kernel's links to open files
// (/dev/stdout, /dev/fd/N) in place, and a regular file or a new name as
// WriteWholeFile does.
bool WriteOutputFile(const std::string& path, const std::string& contents);

}  // namespace vk
