#pragma once
// The lines velkarin-cli passes on from the logic (the collections' and the
// check's log, the store's and the data folder's notes) are the window's
// Chinese lines. On the command line each gets its English after it, as
// velkarin-cli's own messages do (messages.h): one table of the lines' shapes,
// here, so a line the logic adds gets its English in one place.

#include <string>

namespace vk::cli {

// "中文 / English" for a line (UTF-8) of a known shape; a line of no known
// shape comes back as it is. The Chinese half is never changed.
std::string WithEnglish(const std::string& line);

}  // namespace vk::cli
