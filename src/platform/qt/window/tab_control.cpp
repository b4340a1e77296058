/*
 * Lays a row of tabs over pages that each fill the whole control, and shows just the current tab's
 * page. A click or SetCurrentPage changes the tab bar's index, whose signal leads to ShowOnly.
 */
#include "platform/qt/window/tab_control.h"

namespace vk {

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabBar_(new QTabBar(this)), pane_(new QWidget(this)) {
  pane_->setObjectName("TabPane");
  pane_->setAttribute(Qt::WA_StyledBackground, true);
  tabBar_->setDrawBase(false);
  tabBar_->setExpanding(false);
  connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) emit TabClicked(index);
  });
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) { ShowOnly(index); });
}

QWidget* TabControl::AddPage(const QString& title) {
  auto* page = new QWidget(this);
  page->setGeometry(rect());
  // Goes in before its tab, because the first addTab makes that tab current and runs ShowOnly at
  // once.
  pages_.push_back(page);
  tabBar_->addTab(title);
  ShowOnly(tabBar_->currentIndex());
  return page;
}

void TabControl::SetCurrentPage(int index) {
  if (index >= 0 && index < PageCount()) tabBar_->setCurrentIndex(index);
}

void TabControl::ShowOnly(int index) {
  for (int i = 0; i < PageCount(); ++i) pages_[i]->setVisible(i == index);
  // The tab row stays above the pages so its tabs can always be clicked.
  tabBar_->raise();
}

void TabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  int rowHeight = tabBar_->sizeHint().height();
  tabBar_->setGeometry(2, 0, width() - 4, rowHeight);
  // Overlaps the tab row by one pixel: a 30-pixel row in a 200-pixel control puts the pane at 29,
  // 171 high.
  pane_->setGeometry(0, rowHeight - 1, width(), height() - rowHeight + 1);
  pane_->lower();
  for (QWidget* page : pages_) page->setGeometry(rect());
  tabBar_->raise();
}

}  // namespace vk
