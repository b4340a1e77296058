#pragma once
// A tab control whose pages share its own coordinates: a control placed at
// (x, y) on a page sits at (x, y) of the tab control, under the tab row, the
// way the window layout is drawn up. QTabWidget would shift pages by a
// style-dependent offset.

#include <QTabBar>
#include <QWidget>
#include <vector>

namespace vk {

class TabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);

  QWidget* AddPage(const QString& title);
  QWidget* Page(int index) const { return pages_.at(index); }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  int CurrentPage() const { return tabBar_->currentIndex(); }
  void SetCurrentPage(int index);
  QTabBar* Bar() const { return tabBar_; }

 signals:
  // Any click on a page tab, also on the page already in front.
  void TabClicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowOnly(int index);

  QTabBar* tabBar_;
  QWidget* pane_;
  std::vector<QWidget*> pages_;
};

}  // namespace vk
