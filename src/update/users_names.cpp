#include "update/users_names.h"

#include "text/text_routines.h"
#include "update/update_state.h"

namespace vk {

namespace {

// The names the program gives them wherever they are kept (src/app,
// src/platform/sqlite).
constexpr std::string_view kUsersNames[] = {"data", "settings.json", kUpdateStateFile};
// The saved lists with their write-ahead log, index, lock and damaged copies.
constexpr std::string_view kStorePrefix = "velkarin.db";

}  // namespace

bool IsUsersName(std::string_view top, const std::string& runDirectory, const std::string& dataFolder) {
  const std::string name = LowerAsciiGbk(top);
  for (std::string_view reserved : kUsersNames)
    if (name == reserved) return true;
  if (name.starts_with(kStorePrefix)) return true;
  const std::string inside = runDirectory + "/";
  if (!dataFolder.starts_with(inside)) return false;
  const std::string below = dataFolder.substr(inside.size());
  return !below.empty() && name == LowerAsciiGbk(below.substr(0, below.find('/')));
}

}  // namespace vk
