#pragma once
// The lists' popup menus, shown at the mouse position on a right click:
// "菜单" over the plate list, "菜单2" over the segment list. Each item is a
// QAction named by its text; the front end ties them to the commands.

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <vector>

namespace vk {

// Item texts (UTF-8), in menu order.
const std::vector<const char*>& PlateMenuItems();    // 菜单
const std::vector<const char*>& SegmentMenuItems();  // 菜单2

// A menu named name with these items, popping up over view's rows.
QMenu* CreateListMenu(QAbstractItemView* view, const char* name, const std::vector<const char*>& items);

// The item of menu with this text (UTF-8), nullptr when it has none.
QAction* MenuItem(QMenu* menu, const char* text);

}  // namespace vk
