#pragma once
// Positions ordered by a whole-number key, highest first, equal keys in the
// order they had: how a list goes "best first" (the plate list sorted by its
// score, the rows a check asks in score order, velkarin-cli filter --order
// score). Only the keys and the positions are held, never the rows.

#include <cstdint>
#include <span>
#include <vector>

namespace vk {

// The positions 0 … keys.size() − 1, highest key first, ties in position
// order. Linear for keys within a few tens of thousands of each other.
std::vector<std::uint32_t> HighestFirst(std::span<const int> keys);

}  // namespace vk
