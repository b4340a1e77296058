#pragma once
// The query service's access token of "velkarin-cli check": the file named
// by --token-file, else the environment variable VELKARIN_QUERY_TOKEN, else
// the desktop's credential store.

#include <optional>
#include <ostream>
#include <string>

#include "cli/option_parser.h"

namespace vk {
class SecretStorePort;
}

namespace vk::cli {

inline constexpr const char* kQueryTokenVariable = "VELKARIN_QUERY_TOKEN";

// The variable's value, removed from the environment, so no program this
// one starts inherits the token. Empty optional when it was not set. Call it
// before any thread of the command starts: the environment is not guarded.
std::optional<std::string> TakeQueryTokenVariable();

// The token as the command line chose it. A token file has its line end
// trimmed; one that group or others may read is used with a warning on err.
// False (with a message on err) when the token file cannot be read.
bool ChooseQueryToken(const ParsedOptions& parsed, const std::optional<std::string>& fromVariable,
                      SecretStorePort* store, std::ostream& err, std::string& token);

}  // namespace vk::cli
