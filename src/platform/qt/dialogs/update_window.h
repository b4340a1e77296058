#pragma once
// The update window: no caption, 380 x 150 at 50, 50. A title picture
// 图片框_标题栏 covers it and holds the heading 透明标签4, the progress bar
// 进度条1 with its text 透明标签1, the two version texts 透明标签2 and
// 透明标签3, and the close button 关闭 at the top right. Its timer 时钟1 is
// off until started.

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace vk {

class UpdateWindow : public QDialog {
 public:
  explicit UpdateWindow(QWidget* parent = nullptr);

  void SetVersionTexts(const QString& current, const QString& latest);
  void SetProgressText(const QString& text);
  // Above the bar's maximum of 100 the bar shows full.
  void SetProgressBar(int position);
  QTimer& Timer() { return timer_; }

 private:
  QLabel* progressText_;
  QProgressBar* bar_;
  QLabel* currentVersion_;
  QLabel* latestVersion_;
  QTimer timer_;
};

}  // namespace vk
