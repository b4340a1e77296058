#pragma once
// Whole-file reads and writes. Paths are the system's own bytes (UTF-8 here).

#include <cstddef>
#include <limits>
#include <string>

#include "ports/files_port.h"

namespace vk {

bool ReadWholeFile(const std::string& path, std::string& contents);
// Writes through a temporary file and a rename, so a crash never leaves half
// a file; the rename replaces whatever the name was, a symbolic link included.
// For the program's own files.
bool WriteWholeFile(const std::string& path, const std::string& contents, FileAccess access = FileAccess::Usual);
// For a file the user named (FilesPort::WriteOutputFile): follows symbolic
// links; a name for a descriptor this process has open (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N) is written through that
// descriptor, never reopened, so a file the shell opened for appending is
// appended to and nothing is truncated; FIFOs, devices and other processes'
// open files are written in place, and a regular file or a new name as
// WriteWholeFile does.
bool WriteOutputFile(const std::string& path, const std::string& contents);

// The descriptor of this process that path names (as WriteOutputFile finds
// it), -1 when it names none.
int OwnDescriptorNamed(const std::string& path);

// For a file the user named to be read: anything readable but a folder (a
// pipe such as <(…) or /dev/stdin, a FIFO, a device, a regular file), read to
// its end. False when it cannot be opened or read, or holds more than mostBytes.
bool ReadNamedFile(const std::string& path, std::string& contents,
                   std::size_t mostBytes = std::numeric_limits<std::size_t>::max());

}  // namespace vk
