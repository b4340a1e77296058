#pragma once
// Runs velkarin-cli's command line in this process, with its standard input
// given and its two outputs caught.

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vk::cli {

struct CliRun {
  int status;
  std::string out, err;
};

inline CliRun RunCli(const std::vector<std::string>& args, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCommandLine(args, in, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace vk::cli
