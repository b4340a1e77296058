/*
 * Gives a command its whole input as bytes, from a named file or the passed stream, and the name
 * its messages use for it.
 */
#include "cli/command_input.h"

#include <iterator>

#include "platform/posix/files.h"

namespace vk::cli {

bool ReadCommandInput(const ParsedOptions& parsed, std::istream& in, std::string& bytes) {
  if (parsed.positional.empty() || parsed.positional.front() == "-") {
    // Stream buffer iterators keep white space and line ends as they are; an empty stream gives
    // empty bytes and still true.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }
  return ReadNamedFile(parsed.positional.front(), bytes);
}

std::string CommandInputName(const ParsedOptions& parsed) {
  return parsed.positional.empty() ? std::string("-") : parsed.positional.front();
}

}  // namespace vk::cli
