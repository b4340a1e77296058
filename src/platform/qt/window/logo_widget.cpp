/*
 * Paints a plate-shaped badge as nested rounded rectangles with centred text, all measured from
 * the widget's current rectangle.
 */
#include "platform/qt/window/logo_widget.h"

#include <QPainter>
#include <QPainterPath>

namespace vk {

void LogoWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF plate = QRectF(rect()).adjusted(4, 14, -4, -14);

  QPainterPath outer;
  outer.addRoundedRect(plate, 6, 6);
  p.fillPath(outer, QColor("#ffffff"));
  QPainterPath inner;
  inner.addRoundedRect(plate.adjusted(3, 3, -3, -3), 4, 4);
  p.fillPath(inner, QColor("#1d4ed8"));
  p.setPen(QPen(QColor("#ffffff"), 1.2));
  p.drawRoundedRect(plate.adjusted(5, 5, -5, -5), 3, 3);

  QFont font = p.font();
  font.setBold(true);
  // In the header's 72 by 68 slot the plate is 64 by 40, so the text is int(40 * 0.45) = 18
  // pixels.
  font.setPixelSize(int(plate.height() * 0.45));
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(plate, Qt::AlignCenter, QStringLiteral("V·88"));
}

}  // namespace vk
