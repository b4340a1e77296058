#pragma once
// What a command writes to a file named on its command line: "-" stands for
// standard output, and so does any name of the file standard output is
// (/dev/stdout, /proc/self/fd/1, the terminal's own name): those are written
// to standard output. Any other name is written as the window writes an
// export (a symbolic link followed, a FIFO or device written directly, a
// descriptor this process has open written through, never reopened).

#include <ostream>
#include <string>

namespace vk::cli {

inline constexpr const char* kStandardOutputName = "-";

// False when the bytes could not be written.
bool WriteCommandOutput(const std::string& name, const std::string& bytes, std::ostream& out);

// Whether two output names are one file: the same device and inode ("-" is
// standard output's), or, for names of no file yet, the same path.
bool SameOutputFile(const std::string& a, const std::string& b);

// Whether name is standard output ("-" or the same file).
bool IsStandardOutput(const std::string& name);

}  // namespace vk::cli
