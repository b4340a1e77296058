#pragma once
// The two report-style lists: a header with fixed column widths, a check box
// in the first column, whole-row selection, the rows from a list of the logic.
//
// They are table views with their row header hidden and every row of one
// fixed height: a table view keeps nothing per row but that height, so
// appending rows, a reset and a change of every row cost the window next to
// nothing at a million rows (a tree view lays out every row again each time).

#include <QString>
#include <QTableView>
#include <memory>
#include <vector>

#include "lists/list_model.h"
#include "platform/qt/lists/list_table_model.h"

namespace vk {

std::vector<ListColumn> SegmentListColumns();  // 超级列表框1
std::vector<ListColumn> PlateListColumns();    // 超级列表框3

// A view over a ListTableModel that carries the columns and shows no list yet.
QTableView* CreateReportList(QWidget* parent, const std::vector<ListColumn>& columns);

// Row numbers of the plate list go up to this many digits (a few million rows).
inline constexpr int kWidestRowNumber = 7;

// Widens the first column (check box and row number) so a row number of that
// many digits shows in full in the view's font; the column never shrinks.
void FitNumberColumn(QTableView* view, int digits);

// The table model of a view made by CreateReportList.
ListTableModel* ReportListModel(QTableView* view);

// Lets the view show list; the list takes the view's own text and background
// colours as its own (what uncoloured cells look like).
void ShowListInView(QTableView* view, std::shared_ptr<ListModel> list);

}  // namespace vk
