#include "platform/qt/window/first_paint.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace vk {

namespace {

// Ends the loop when the window's paint event passes; the loop returns only
// after the paint and the flush to the screen that belong to it have run.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) loop_.quit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

void WaitForFirstPaint(QWidget* window, int boundMs) {
  QEventLoop loop;
  PaintWatch watch(loop);
  window->installEventFilter(&watch);
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  bound.start(boundMs);
  // Clicks and keys are not taken here: nothing behind them is wired yet.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  window->removeEventFilter(&watch);
}

}  // namespace vk
