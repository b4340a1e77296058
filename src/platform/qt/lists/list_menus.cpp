/*
 * Builds the lists' popup menus from tables of texts. Each text serves as both caption and object
 * name of its action, and MenuItem finds the action by it, so a text changed here must change at
 * the lookups too.
 */
#include "platform/qt/lists/list_menus.h"

namespace vk {

const std::vector<const char*>& PlateMenuItems() {
  static const std::vector<const char*> items = {"全选",     "反选",     "删除选中",           "全部删除",
                                                 "去除重复", "导入号码[一行一个]", "导出失败号码", "导出选中",
                                                 "导出表格…", "重查失败", "按结果排序", "撤销",
                                                 "查找"};
  return items;
}

const std::vector<const char*>& SegmentMenuItems() {
  static const std::vector<const char*> items = {"全选", "反选"};
  return items;
}

QMenu* CreateListMenu(QAbstractItemView* view, const char* name, const std::vector<const char*>& items) {
  auto* menu = new QMenu(view);
  menu->setObjectName(QString::fromUtf8(name));
  for (const char* item : items) menu->addAction(QString::fromUtf8(item))->setObjectName(QString::fromUtf8(item));
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is the connection's context, so the lambda goes when the menu does; the position
  // arrives in viewport coordinates, hence the mapping from the viewport.
  QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                   [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
  return menu;
}

QAction* MenuItem(QMenu* menu, const char* text) {
  return menu->findChild<QAction*>(QString::fromUtf8(text), Qt::FindDirectChildrenOnly);
}

}  // namespace vk
