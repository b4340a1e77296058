#pragma once
// One row of a list as callers read and write it: its texts by column, its
// check box, its item value and the colours of the cells that have colours of
// their own. Colours belong to the row, so they move with it whenever rows
// above it go away. (The list keeps its rows in a more compact form of its
// own and converts when a row goes in or out.)

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lists/cell_colour.h"

namespace vk {

// A row's identity for as long as it lives; never reused. Rows keep the order
// they were appended in, so identities grow along the list.
using RowId = std::uint64_t;
inline constexpr RowId kNoRow = 0;

// The widest list of the program (the plate list) has three columns.
inline constexpr int kMaxListColumns = 3;

// The colours of a row's cells: none for a cell without colours of its own.
using RowColours = std::array<std::optional<CellColour>, kMaxListColumns>;

struct ListRow {
  RowId id = kNoRow;  // given by the list when the row is appended
  std::array<std::string, kMaxListColumns> texts;  // GBK
  bool checked = false;
  int value = 0;  // the item value; for plate rows the PlateStatus
  RowColours colours;
  // When the row's check result came (plate rows): a LocalTimeCount of the
  // local time, 0 for none. Kept by the list like the colours.
  std::int64_t answerTime = 0;

  friend bool operator==(const ListRow&, const ListRow&) = default;
};

}  // namespace vk
