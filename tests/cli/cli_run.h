#pragma once
// Runs velkarin-cli's command line in this process, with its standard input
// given and its two outputs caught.

#include <cstdio>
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

// A shell command line run to its end (the real programs, between real
// processes): its standard output and its status as pclose gives it.
struct ShellRun {
  bool started = false;
  int status = -1;
  std::string out;
};

inline ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  run.started = true;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

}  // namespace vk::cli
