#pragma once
// What a check run has made of a plate row, read from what it left in the
// row: its status (the item value) and the colour of its plate cell.

#include "lists/list_row.h"

namespace vk {

enum class PlateResult {
  Unchecked,  // 未查: no check has reached the row (its plate cell has no colour)
  Available,  // 可用: answered "ok"
  Taken,      // 占用: answered "已占用"
  Overdue,    // 逾期: held by the overdue list, not asked (blue)
  Failed,     // 失败: asked without a usable answer (grey; also while it is being asked)
};

PlateResult PlateResultOf(const ListRow& row);

// A row a continued check asks again: never asked, or asked without an answer.
inline bool NeedsAsking(PlateResult result) { return result == PlateResult::Failed || result == PlateResult::Unchecked; }

}  // namespace vk
