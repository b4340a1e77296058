// velkarin-cli: the program's logic without a window, for scripts and servers.

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/posix/broken_pipe.h"
#include "platform/keychain/keychain_store.h"

int main(int argc, char* argv[]) {
  // An output nobody reads (a pipe into "head") makes the run fail with its
  // failure code instead of ending it by signal.
  vk::IgnoreBrokenPipeSignal();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  vk::KeychainStore store;  // asked only when a command needs a secret
  return vk::cli::RunCommandLine(args, std::cin, std::cout, std::cerr, &store);
}
