#pragma once
// velkarin-cli list add [--data-dir DIR] [PLATES_FILE]
// velkarin-cli list show [--data-dir DIR] [--status STATUS] [--format csv|xlsx [--out FILE]]
// velkarin-cli list clear [--data-dir DIR]
// The saved plate list, the one the window shows at its next start.

#include <iosfwd>
#include <string>
#include <vector>

namespace vk::cli {

int RunListCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vk::cli
