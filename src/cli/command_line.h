#pragma once
// velkarin-cli: what a command line asks for, run against the program's logic.
// Arguments, standard input and output are UTF-8; the logic's texts are GBK.

#include <iosfwd>
#include <string>
#include <vector>

namespace vk {
class SecretStorePort;
}

namespace vk::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file could not be read or written, or the portal stopped answering
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

// A wrong command line: its one line (UsageLine) on err; gives kExitUsage.
int RefuseCommandLine(std::ostream& err, const std::string& command, const std::string& problem);

// args: everything after the program name. store: the desktop's credential
// store, for commands that need a secret kept there (may be null).
int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                   SecretStorePort* store = nullptr);

}  // namespace vk::cli
