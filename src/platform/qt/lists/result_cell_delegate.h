#pragma once
// Paints the cells of the plate list. A selected cell with a colour of its
// own (a result: 可用, 占用, 逾期, 失败) keeps that colour under the
// selection, so a selected row still shows its result; a frame in the cell's
// text colour (which reads well on it) marks it as selected, and the row's
// other cells show the selection as usual.

#include <QStyledItemDelegate>

namespace vk {

class ResultCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vk
