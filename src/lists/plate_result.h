#pragma once
// What a check run has made of a plate row, read from what it left in the
// row: its status (the item value) and the colour of its plate cell.

#include <cstddef>
#include <functional>
#include <string>

#include "lists/list_model.h"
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

// "查询时间：2026-12-15 10:34:19" (GBK) for a row whose result has a time
// (ListRow::answerTime); empty for none.
std::string AnswerTimeText(const ListRow& row);

// A row "继续" asks again: never asked, or asked without an answer.
inline bool NeedsAsking(PlateResult result) { return result == PlateResult::Failed || result == PlateResult::Unchecked; }

// Visits every row's result in list order, a batch at a time (the window
// paints between batches); visit must not call the list.
void ForEachPlateResult(const ListModel& plates, const std::function<void(RowId id, PlateResult result)>& visit);

// Rows of the plate list by what they hold.
struct PlateResultCounts {
  std::size_t rows = 0;
  std::size_t needAsking = 0;  // NeedsAsking
  std::size_t withResult = 0;  // available, taken, overdue or failed
};
PlateResultCounts CountPlateResults(const ListModel& plates);

}  // namespace vk
