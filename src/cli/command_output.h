#pragma once
// What a command writes to a file named on its command line: "-" stands for
// standard output, any other name is written as the window writes an export
// (a symbolic link followed, a FIFO or device written directly).

#include <ostream>
#include <string>

namespace vk::cli {

inline constexpr const char* kStandardOutputName = "-";

// False when the bytes could not be written.
bool WriteCommandOutput(const std::string& name, const std::string& bytes, std::ostream& out);

}  // namespace vk::cli
