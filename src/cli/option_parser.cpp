/*
 * Sorts a command's arguments into flags, option values and positionals, stopping at the first
 * error, which the caller must check.
 */
#include "cli/option_parser.h"

#include "cli/messages.h"

namespace vk::cli {

ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                           const std::set<std::string>& flagOptions) {
  ParsedOptions parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is a positional, so it can stand for standard input.
    if (optionsEnded || arg.size() < 2 || !arg.starts_with("-")) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    // A flag written with a value, such as --help=x, falls through and is reported as unknown.
    if (flagOptions.contains(name) && equals == std::string::npos) {
      parsed.flags.insert(name);
    } else if (!valueOptions.contains(name)) {
      parsed.error = Say(msg::kUnknownOption, {arg});
      return parsed;
    } else if (equals != std::string::npos) {
      // Cut at the first "=", so the value may hold more of them or be empty.
      parsed.values[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even with a leading dash; a repeated
      // option keeps its last value.
      parsed.values[name] = args[++i];
    } else {
      parsed.error = Say(msg::kOptionNeedsValue, {arg});
      return parsed;
    }
  }
  return parsed;
}

std::string OptionValue(const ParsedOptions& parsed, const std::string& name, const std::string& fallback) {
  auto it = parsed.values.find(name);
  return it == parsed.values.end() ? fallback : it->second;
}

bool WantsHelp(const ParsedOptions& parsed) { return parsed.flags.contains("--help") || parsed.flags.contains("-h"); }

}  // namespace vk::cli
