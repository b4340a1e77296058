#include "gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTimer>

namespace vk::test {

void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer) {
  // Polls the event loop, not the clock: the box shows up as a modal widget
  // once its own event loop runs.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      answer(box);
    }
  });
  timer->start();
}

void Press(QMessageBox* box, const QString& label) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == label) {
      button->click();
      return;
    }
  }
  box->done(0);  // no such button: close it so the test can report the mismatch
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
  QString folder = qEnvironmentVariable("VELKARIN_ARTIFACTS", QDir::tempPath());
  QDir().mkpath(folder);
  QString path = folder + "/" + name + ".png";
  widget->grab().save(path);
  return path;
}

}  // namespace vk::test
