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

PlateResult PlateResultOf(const ListRow& row);

// Available, taken or overdue: a continued check does not ask it again.
inline bool HasResult(PlateResult result) {
  return result == PlateResult::Available || result == PlateResult::Taken || result == PlateResult::Overdue;
}

}  // namespace vk
