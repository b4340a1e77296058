#pragma once
// The embedded browser 互联网浏览器1 as the user sees it: a slim navigation
// bar (back, forward, reload or stop, the address and a loading line) above
// the browser view, inside the control's own rectangle.

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QWebEngineView;

namespace vk {

class BrowserFrame : public QWidget {
  Q_OBJECT
 public:
  explicit BrowserFrame(QWidget* parent = nullptr);

  // The bar's parts are named: 浏览器后退, 浏览器前进, 浏览器刷新 (stop while
  // loading), 浏览器地址 and the loading line 浏览器加载.
  QWebEngineView* View() const { return view_; }
  bool IsLoading() const { return isLoading_; }

 private:
  void SetLoading(bool loading);
  void ShowAddress();
  void UpdateHistoryButtons();

  QWebEngineView* view_;
  QToolButton* back_;
  QToolButton* forward_;
  QToolButton* reload_;
  QLabel* address_;
  QProgressBar* loading_;
  bool isLoading_ = false;
  QString notice_;  // shown instead of the address (the page has stopped)
};

}  // namespace vk
