#include "platform/qt/lists/list_work_strip.h"

#include <QHBoxLayout>

namespace vk {

namespace {

constexpr int kStripHeight = 28;

}  // namespace

ListWorkStrip::ListWorkStrip(QWidget* list)
    : QFrame(list->parentWidget()), text_(new QLabel(this)), bar_(new QProgressBar(this)) {
  setProperty("listWork", true);
  // Opaque, so its busy bar's animation repaints the strip alone: were the
  // list's rows beneath painted with it, each frame would wait for a list
  // that a long rewrite holds.
  setAutoFillBackground(true);
  // Inside the list's frame line, so the list still looks framed around it.
  const QRect shape = list->geometry();
  setGeometry(shape.left() + 1, shape.top() + shape.height() - 1 - kStripHeight, shape.width() - 2, kStripHeight);
  bar_->setRange(0, 0);  // no known end: the bar runs back and forth
  bar_->setTextVisible(false);
  bar_->setFixedSize(110, 10);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->addWidget(text_, 1);
  layout->addWidget(bar_);
  hide();
}

void ListWorkStrip::Show(const QString& text) {
  text_->setText(text);
  setVisible(!text.isEmpty());
  if (!text.isEmpty()) raise();
}

}  // namespace vk
