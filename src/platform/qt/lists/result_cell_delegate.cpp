#include "platform/qt/lists/result_cell_delegate.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

namespace vk {

namespace {

constexpr int kMarkWidth = 2;

}  // namespace

void ResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant back = index.data(Qt::BackgroundRole);
  // Cells without a colour of their own are painted in the list's own
  // background (its palette's base) once any cell is coloured.
  const bool ownColour = back.canConvert<QBrush>() && back.value<QBrush>().style() != Qt::NoBrush &&
                         back.value<QBrush>().color() != option.palette.color(QPalette::Base);
  if (!(option.state & QStyle::State_Selected) || !ownColour) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The colour fills the cell; the text keeps clear of the frame around it.
  painter->fillRect(option.rect, back.value<QBrush>());
  QStyleOptionViewItem inside(option);
  inside.state &= ~QStyle::State_Selected;
  inside.rect = option.rect.adjusted(kMarkWidth, 0, -kMarkWidth, 0);
  QStyledItemDelegate::paint(painter, inside, index);
  painter->save();
  painter->setPen(QPen(index.data(Qt::ForegroundRole).value<QBrush>().color(), kMarkWidth));
  painter->setBrush(Qt::NoBrush);
  const int inset = kMarkWidth / 2;
  painter->drawRect(QRectF(option.rect).adjusted(inset, inset, -inset - 1, -inset - 1));
  painter->restore();
}

}  // namespace vk
