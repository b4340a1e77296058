#pragma once
// A strip laid over the bottom edge of a list view while a long command works
// on the list: what it is doing ("正在去除重复…") and a busy bar, so the user
// sees the command working where they look, not only a greyed control.

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

namespace vk {

class ListWorkStrip : public QFrame {
  Q_OBJECT

 public:
  // A child of list, over its lowest rows; hidden until Show.
  explicit ListWorkStrip(QWidget* list);

  void Show(const QString& text);  // an empty text hides the strip
  QString Text() const { return text_->text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;  // follows the list's size

 private:
  void FitToList();

  QLabel* text_;
  QProgressBar* bar_;
};

}  // namespace vk
