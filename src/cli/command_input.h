#pragma once
// What a command reads: the file named by its one positional argument, or
// standard input when there is none (or it is "-").

#include <istream>
#include <string>

#include "cli/option_parser.h"

namespace vk::cli {

// The whole input; false when the named file cannot be read.
bool ReadCommandInput(const ParsedOptions& parsed, std::istream& in, std::string& bytes);

// The input's name for messages: the file named, or "-" for standard input.
std::string CommandInputName(const ParsedOptions& parsed);

}  // namespace vk::cli
