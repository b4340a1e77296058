#pragma once
// Options of a command: "--name VALUE" or "--name=VALUE" for options that take
// a value (an empty value is an empty text), "--name" for flags; "--" ends the
// options; everything else is positional.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vk::cli {

struct ParsedOptions {
  std::map<std::string, std::string> values;  // option → value, the last one given
  std::set<std::string> flags;
  std::vector<std::string> positional;
  std::string error;  // UTF-8; empty when the command line is well formed
};

ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                           const std::set<std::string>& flagOptions);

// The option's value, or fallback when it was not given.
std::string OptionValue(const ParsedOptions& parsed, const std::string& name, const std::string& fallback = {});

// "--help" or "-h" was given.
bool WantsHelp(const ParsedOptions& parsed);

}  // namespace vk::cli
