/*
 * Makes tree views that look like flat report tables: the column sets give titles and pixel
 * widths, and CreateReportList turns such a set into a view over an empty item model.
 */
#include "platform/qt/list_views.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace vk {

std::vector<ListColumn> SegmentListColumns() {
  return {{QString::fromUtf8("号段"), 200}, {QString::fromUtf8("投放时间"), 160}};
}

std::vector<ListColumn> PlateListColumns() {
  return {{QStringLiteral("Id"), 50}, {QString::fromUtf8("号牌"), 125}, {QString::fromUtf8("投放日期"), 190}};
}

QTreeView* CreateReportList(QWidget* parent, const std::vector<ListColumn>& columns) {
  auto* view = new QTreeView(parent);
  // setModel takes no ownership, so the view is made the parent and the model goes with it.
  auto* model = new QStandardItemModel(0, static_cast<int>(columns.size()), view);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    model->setHeaderData(c, Qt::Horizontal, columns[c].title);
  view->setModel(model);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  // Widths come after setModel, since the header has no sections to resize until the model brings
  // the columns.
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) view->setColumnWidth(c, columns[c].width);
  return view;
}

}  // namespace vk
