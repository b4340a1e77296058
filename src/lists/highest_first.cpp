#include "lists/highest_first.h"

#include <algorithm>
#include <numeric>

namespace vk {

namespace {

// Keys spread over more values than this are sorted by comparison instead of counted.
constexpr long long kMostCountedValues = 1 << 16;

}  // namespace

std::vector<std::uint32_t> HighestFirst(std::span<const int> keys) {
  std::vector<std::uint32_t> order(keys.size());
  if (keys.empty()) return order;
  const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
  const long long spread = static_cast<long long>(*high) - *low + 1;
  if (spread > kMostCountedValues) {
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] > keys[b]; });
    return order;
  }
  // A counting sort: where each key's positions begin, highest key first.
  std::vector<std::uint32_t> starts(static_cast<std::size_t>(spread) + 1, 0);
  const int top = *high;
  for (int key : keys) ++starts[static_cast<std::size_t>(top - key) + 1];
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  for (std::uint32_t at = 0; at < keys.size(); ++at) order[starts[static_cast<std::size_t>(top - keys[at])]++] = at;
  return order;
}

}  // namespace vk
