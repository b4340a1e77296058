#pragma once
// The embedded browser 互联网浏览器1 as the user sees it: a slim navigation
// bar (back, forward, reload or stop, the address and a loading line) above
// the browser view, inside the control's own rectangle.

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QWebEngineProfile;
class QWebEngineView;

namespace vk {

class BrowserFrame : public QWidget {
  Q_OBJECT
 public:
  explicit BrowserFrame(QWidget* parent = nullptr);

  // The bar's parts are named: 浏览器后退, 浏览器前进, 浏览器刷新 (stop while
  // loading), 浏览器地址 and the loading line 浏览器加载.
  //
  // The view comes with its page, from OpenView: building a browser view is a
  // good part of the window's start and the first picture does without it,
  // and a view shown without a page would make one of its own in the
  // engine's default profile. nullptr until then.
  QWebEngineView* View() const { return view_; }
  // Shows a new page of profile, in a view made now if there is none yet;
  // the page belongs to the view. Returns the view.
  QWebEngineView* OpenView(QWebEngineProfile* profile);
  bool IsLoading() const { return isLoading_; }

 private:
  void SetLoading(bool loading);
  void ShowAddress();
  void UpdateHistoryButtons();
  void FollowView();  // ties the bar to the new view's signals

  QVBoxLayout* column_;
  QWebEngineView* view_ = nullptr;
  // Holds the view's kind of drawing (a texture) until the view comes, so the
  // top-level window is made for it from the start (see the constructor).
  QWidget* drawingPlaceholder_ = nullptr;
  QToolButton* back_;
  QToolButton* forward_;
  QToolButton* reload_;
  QLabel* address_;
  QProgressBar* loading_;
  bool isLoading_ = false;
  QString notice_;  // shown instead of the address (the page has stopped)
};

}  // namespace vk
