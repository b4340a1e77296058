/*
 * Works out what a check made of a plate row from its item value and plate cell colour, and turns
 * that into names, colours, times and counts. The result itself is not stored: PlateResultOf
 * derives it again on each call. ForEachPlateResult applies it batch by batch along the list, and
 * CountPlateResults tallies what that walk reports.
 */
#include "lists/plate_result.h"

#include "lists/list_layouts.h"
#include "text/encoding.h"
#include "text/local_time_count.h"
#include "text/time_text.h"

namespace vk {

PlateResult PlateResultOf(const ListRow& row) {
  // The status wins over the colour: a kAvailable row is Available even with a blue cell.
  if (row.value == kAvailable) return PlateResult::Available;
  if (row.value == kTaken) return PlateResult::Taken;
  // A run colours the plate cell as it takes the row up: grey, blue when overdue.
  const auto& colour = row.colours[kPlateNumberColumn];
  if (!colour) return PlateResult::Unchecked;
  return colour->back == kBlue ? PlateResult::Overdue : PlateResult::Failed;
}

std::size_t PlateResultSlot(PlateResult result) {
  for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot)
    if (kPlateResultOrder[slot] == result) return slot;
  // A value outside the order falls to the last slot, 4, which keeps PlateResultName's index in
  // range.
  return kPlateResultOrder.size() - 1;
}

std::string PlateResultName(PlateResult result) {
  // Indexed by slot, so the names must follow kPlateResultOrder.
  static const std::array<std::string, kPlateResultOrder.size()> names = {Gbk("可用"), Gbk("占用"), Gbk("逾期"),
                                                                         Gbk("失败"), Gbk("未查")};
  return names[PlateResultSlot(result)];
}

std::optional<Colour> PlateResultBackground(PlateResult result) {
  switch (result) {
    case PlateResult::Available: return kGreen;
    case PlateResult::Taken: return kRed;
    case PlateResult::Overdue: return kBlue;
    case PlateResult::Failed: return kGrey;
    case PlateResult::Unchecked: break;
  }
  return std::nullopt;
}

std::string AnswerTime(const ListRow& row) {
  if (row.answerTime <= 0) return {};
  return FormatTimeText(LocalTimeOfCount(row.answerTime), 1, 0, true);
}

std::string AnswerTimeText(const ListRow& row) {
  const std::string time = AnswerTime(row);
  return time.empty() ? std::string() : Gbk("查询时间：") + time;
}

void ForEachPlateResult(const ListModel& plates, const std::function<void(RowId id, PlateResult result)>& visit) {
  constexpr std::size_t kBatch = 4096;
  RowId after = kNoRow;
  const auto each = [&visit](const ListRow& row) { visit(row.id, PlateResultOf(row)); };
  // The call does the visiting and returns where to resume; kNoRow ends the walk.
  while ((after = plates.VisitRowsAfter(after, kBatch, each)) != kNoRow) {
  }
}

PlateResultCounts CountPlateResults(const ListModel& plates) {
  PlateResultCounts counts;
  ForEachPlateResult(plates, [&counts](RowId, PlateResult result) {
    ++counts.rows;
    // The tallies overlap: a Failed row adds to both needAsking and withResult.
    counts.needAsking += NeedsAsking(result) ? 1 : 0;
    counts.withResult += result != PlateResult::Unchecked ? 1 : 0;
  });
  return counts;
}

}  // namespace vk
