#pragma once
// velkarin-cli segments --portal BASE_URL --glbm CODE --hpzl CODE --start DATE --end DATE [--cookie-file FILE]
// velkarin-cli overdue --portal BASE_URL --glbm CODE --hpzl CODE [--cookie-file FILE] [--data-dir DIR]
//
// The window's "采集号段" and "采集逾期" without a window: the same collectors,
// the portal's cookies from a file instead of the browser.

#include <iosfwd>
#include <string>
#include <vector>

namespace vk::cli {

int RunSegmentsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunOverdueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vk::cli
