/*
 * Gives equal row colourings one shared index: the vector leads from index to colouring, the map
 * back again, and IndexOf grows both together.
 */
#include "lists/row_colourings.h"

namespace vk {

RowColourings::RowColourings() { Clear(); }

std::size_t RowColourings::Hash::operator()(const RowColours& colours) const noexcept {
  std::uint64_t hash = 0;
  for (const std::optional<CellColour>& cell : colours) {
    // Adding 1 keeps a cell whose two colours are both 0 apart from a cell without colours.
    const std::uint64_t value = cell ? (std::uint64_t(cell->text) << 32 | cell->back) + 1 : 0;
    hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

std::uint32_t RowColourings::IndexOf(const RowColours& colours) {
  const auto [it, added] = indexes_.try_emplace(colours, static_cast<std::uint32_t>(colourings_.size()));
  if (added) {
    try {
      colourings_.push_back(colours);
    } catch (...) {
      // Otherwise the map would keep an index the vector does not have.
      indexes_.erase(it);
      throw;
    }
  }
  return it->second;
}

void RowColourings::Clear() {
  colourings_.assign(1, RowColours{});
  indexes_.clear();
  indexes_.emplace(RowColours{}, kNone);
}

}  // namespace vk
