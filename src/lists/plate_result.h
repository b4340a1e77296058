#pragma once
// What a check run has made of a plate row, read from what it left in the
// row: its status (the item value) and the colour of its plate cell.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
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

// The results in the order the window names them ("显示：", 按结果排序, 统计).
inline constexpr std::array<PlateResult, 5> kPlateResultOrder = {
    PlateResult::Available, PlateResult::Taken, PlateResult::Overdue, PlateResult::Failed, PlateResult::Unchecked};

// The result's place in kPlateResultOrder.
std::size_t PlateResultSlot(PlateResult result);

// The result's name (GBK): 可用, 占用, 逾期, 失败 or 未查.
std::string PlateResultName(PlateResult result);

// The colour a check run gives the plate cell of a row with this result (a
// row no check has reached has none): green, red, blue, grey.
std::optional<Colour> PlateResultBackground(PlateResult result);
// "2026-12-15 10:34:19", the local time a row's result came; empty for none.
std::string AnswerTime(const ListRow& row);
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
