#pragma once
// Ways of looking at the plate list on "查号" that leave the list as it is:
// the view filter 组合框_显示 (only the rows of one result; the check, the
// exports and the counters keep working on every row) and the find line
// (Ctrl+F or the list menu's "查找" opens it, Escape closes it); under the
// list, how many rows the list and the view hold, and the option that keeps a
// running check's current row in view.

#include <QTableView>
#include <cstddef>

#include <optional>

#include "lists/plate_result.h"
#include "platform/qt/lists/list_table_model.h"

namespace vk {

class MainWindow;

// The result the view filter's entry shows (0 全部: none, then 可用, 占用, 逾期, 失败, 未查).
std::optional<PlateResult> ViewFilterResult(int entry);
// The rule of the view filter's entry.
RowRule ViewFilterRule(int entry);

void WirePlateView(MainWindow* window);

// Scrolls view so the row at that position of its list is at the top, as
// soon as the view shows it (appended rows reach the view a batch at a time).
void ScrollToListRow(QTableView* view, std::size_t position);

}  // namespace vk
