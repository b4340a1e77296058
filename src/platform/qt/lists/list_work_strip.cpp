#include "platform/qt/lists/list_work_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace vk {

namespace {

constexpr int kStripHeight = 28;

}  // namespace

ListWorkStrip::ListWorkStrip(QWidget* list)
    : QFrame(list), text_(new QLabel(this)), bar_(new QProgressBar(this)) {
  setProperty("listWork", true);
  // Opaque (it paints every pixel itself), so showing it and each frame of
  // its busy bar repaint the strip alone: were the list's rows beneath
  // painted with it, the window would wait for a list that a long rewrite
  // holds.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FitToList();
  list->installEventFilter(this);
  bar_->setRange(0, 0);  // no known end: the bar runs back and forth
  bar_->setTextVisible(false);
  bar_->setFixedSize(110, 10);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->addWidget(text_, 1);
  layout->addWidget(bar_);
  hide();
}

void ListWorkStrip::FitToList() {
  const QWidget* list = parentWidget();
  // Inside the list's frame line, so the list still looks framed around it.
  setGeometry(1, list->height() - 1 - kStripHeight, list->width() - 2, kStripHeight);
}

bool ListWorkStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) FitToList();
  return false;
}

void ListWorkStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);  // the skin's background
  painter.end();
  QFrame::paintEvent(event);
}

void ListWorkStrip::Show(const QString& text) {
  text_->setText(text);
  setVisible(!text.isEmpty());
  if (!text.isEmpty()) raise();
}

}  // namespace vk
