#pragma once
// A row as the list model keeps it: 64 bytes for a row whose texts are short,
// a third of a ListRow. Only ListModel uses it; callers see ListRow.

#include <array>
#include <cstdint>

#include "lists/compact_text.h"
#include "lists/list_row.h"

namespace vk {

class StoredRow {
 public:
  RowId id = kNoRow;
  // The number column's text stays empty: the list makes it from the row's
  // position when the row is read, so removals renumber nothing.
  std::array<CompactText, kMaxListColumns> texts;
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

static_assert(sizeof(StoredRow) == 64, "a plate row stays 64 bytes");

}  // namespace vk
