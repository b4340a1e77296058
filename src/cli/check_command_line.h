#pragma once
// velkarin-cli check --service URL --account NAME [--line N] [--overdue FILE]
//   [--available-out FILE] [--failed-out FILE] [PLATES_FILE]

#include <iosfwd>
#include <string>
#include <vector>

namespace vk {
class SecretStorePort;
}

namespace vk::cli {

// The access token comes from VELKARIN_QUERY_TOKEN, else from store (may be null).
int RunCheckCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                    SecretStorePort* store);

// One row of the printout: "n<TAB>plate<TAB>note<TAB>result", UTF-8, with line
// breaks and tabs of the texts written as \r, \n and \t so every row stays one line.
std::string CheckResultLine(const std::string& numberGbk, const std::string& plateGbk, const std::string& noteGbk,
                            const std::string& resultUtf8);

}  // namespace vk::cli
