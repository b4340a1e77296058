#pragma once
// What a check left in a plate row: its result, read from the row's item
// value and the colour of its plate cell.

#include "lists/list_row.h"

namespace vk {

enum class PlateResult {
  Available,  // answered "ok" (green)
  Taken,      // answered "已占用" (red)
  Overdue,    // on the overdue list, not asked (blue)
  Failed,     // asked without an answer (the cell stays grey)
  Unchecked,  // never asked since the last reset
};

PlateResult ResultOf(const ListRow& row);

// A row a continued check asks again: never asked, or asked without an answer.
inline bool NeedsAsking(PlateResult result) { return result == PlateResult::Failed || result == PlateResult::Unchecked; }

}  // namespace vk
