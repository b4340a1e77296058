#pragma once
// A row as the list model keeps it: 48 bytes for a row whose texts are short,
// under a third of a ListRow. Only ListModel uses it; callers see ListRow.

#include <array>
#include <cstdint>

#include "lists/compact_text.h"
#include "lists/list_row.h"

namespace vk {

// The texts a row keeps: those of its columns other than the number column.
inline constexpr int kStoredTexts = 2;

class StoredRow {
 public:
  RowId id = kNoRow;
  // In column order, the number column left out: the list makes its text from
  // the row's position when the row is read, so removals renumber nothing.
  std::array<CompactText, kStoredTexts> texts;
  std::int32_t value = 0;

  bool Checked() const { return (marks_ & kTick) != 0; }
  void SetChecked(bool checked) { marks_ = checked ? marks_ | kTick : marks_ & ~kTick; }
  // The index of the row's colouring in its list's RowColourings.
  std::uint32_t Colouring() const { return marks_ & ~kTick; }
  void SetColouring(std::uint32_t index) { marks_ = (marks_ & kTick) | index; }

 private:
  static constexpr std::uint32_t kTick = 1u << 31;
  std::uint32_t marks_ = 0;  // the tick in the top bit, the colouring's index in the others
};

static_assert(sizeof(StoredRow) == 48, "a plate row stays 48 bytes");

}  // namespace vk
