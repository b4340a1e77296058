/*
 * Reads a stored index strictly, the whole text having to be a number below count: with count 53,
 * "12" gives 12, while "12a", "-1", "53" and "" give fallback.
 */
#include "app/saved_choices.h"

#include <charconv>

namespace vk {

int SavedIndex(const std::map<std::string, std::string>& choices, const char* name, int count, int fallback) {
  const auto it = choices.find(name);
  if (it == choices.end()) return fallback;
  int index = -1;
  const char* end = it->second.data() + it->second.size();
  const auto [stop, error] = std::from_chars(it->second.data(), end, index);
  return error == std::errc() && stop == end && index >= 0 && index < count ? index : fallback;
}

}  // namespace vk
