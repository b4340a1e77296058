#pragma once
// The plate list's column headers as sort buttons: a click on "Id", "号牌"
// or "投放日期" sorts the list itself by that column, ascending; a second
// click on the same header, descending. A click on "评分" sorts highest score
// first, a second one lowest first. The header shows the sort indicator
// of the last click. The results have no column of their own (they are the
// plate cell's colour): the menu's "按结果排序" sorts by them, again the other
// way when chosen twice in a row.

#include <QMenu>
#include <QTableView>
#include <memory>

namespace vk {

class App;

void WirePlateSorting(QTableView* plates, QMenu* menu, const std::weak_ptr<App>& app);

}  // namespace vk
