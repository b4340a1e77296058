#pragma once
// The names in the run directory where the program keeps the user's things:
// the data folder beside it (lists, the day's files, the browser profile),
// the settings file, the saved lists and what updates remember. A release may
// bring none of them, and a journal may name none of them in a step: an
// update moves and removes program files only.

#include <string>
#include <string_view>

namespace vk {

// Whether top, the first step of a path relative to runDirectory, is one of
// those names (ASCII letters in any case: a folder may live on a file system
// that does not tell them apart). dataFolder is this installation's; its
// first step counts when it lies in the run directory.
bool IsUsersName(std::string_view top, const std::string& runDirectory, const std::string& dataFolder);

}  // namespace vk
