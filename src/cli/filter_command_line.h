#pragma once
// velkarin-cli filter [--region TEXT] [--include TEXT] [--exclude TEXT] [--shape LIST] [--out FILE] [SEGMENTS_FILE]

#include <iosfwd>
#include <string>
#include <vector>

namespace vk::cli {

int RunFilterCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vk::cli
