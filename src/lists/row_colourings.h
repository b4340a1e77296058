#pragma once
// The distinct colourings of a list's rows, each kept once, so a row holds a
// small index instead of a colour pair for each of its cells. A check run
// colours a million rows with a handful of colours: the table stays a handful
// of entries. It keeps every colouring made since it was last cleared.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "lists/list_row.h"

namespace vk {

class RowColourings {
 public:
  static constexpr std::uint32_t kNone = 0;  // no cell with colours of its own

  RowColourings();
  // The index of colours; a new colouring is added (this may throw when memory runs out).
  std::uint32_t IndexOf(const RowColours& colours);
  const RowColours& At(std::uint32_t index) const { return colourings_[index]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(colourings_.size()); }
  // Forgets every colouring but kNone; no row may hold another index afterwards.
  void Clear();

 private:
  struct Hash {
    std::size_t operator()(const RowColours& colours) const noexcept;
  };
  std::vector<RowColours> colourings_;
  std::unordered_map<RowColours, std::uint32_t, Hash> indexes_;
};

}  // namespace vk
