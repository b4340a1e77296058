#pragma once
// The two report-style lists: a header with fixed column widths, a check box
// in the first column, whole-row selection.

#include <QString>
#include <QTreeView>
#include <vector>

namespace vk {

struct ListColumn {
  QString title;
  int width;
};

std::vector<ListColumn> SegmentListColumns();  // 超级列表框1
std::vector<ListColumn> PlateListColumns();    // 超级列表框3

// A view with an empty model that carries the columns; the row data is put in
// by whoever owns the list.
QTreeView* CreateReportList(QWidget* parent, const std::vector<ListColumn>& columns);

}  // namespace vk
