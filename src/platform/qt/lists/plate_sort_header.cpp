#include "platform/qt/lists/plate_sort_header.h"

#include <QHeaderView>
#include <QMetaObject>

#include "app/commands/plate_list_sort.h"
#include "platform/qt/lists/list_menus.h"

namespace vk {

namespace {

// The header sections in column order: "Id", "号牌", "投放日期", then "评分";
// the results (the menu's "按结果排序") come last.
constexpr PlateSortKey kSectionKeys[] = {PlateSortKey::Number, PlateSortKey::Plate, PlateSortKey::Note};
constexpr int kScoreChoice = 3;
constexpr int kResultChoice = 4;

// A second click on the same choice sorts the other way. The score goes
// highest first at the first click; the others ascending.
bool StartSort(const std::shared_ptr<App>& app, int choice, bool otherWay) {
  if (choice == kScoreChoice) return RunPlateListScoreSort(app, otherWay);
  const PlateSortKey key = choice == kResultChoice ? PlateSortKey::Result : kSectionKeys[choice];
  return RunPlateListSort(app, key, otherWay);
}

}  // namespace

void WirePlateSorting(QTableView* plates, QMenu* menu, const std::weak_ptr<App>& app) {
  QHeaderView* header = plates->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  auto last = std::make_shared<std::pair<int, bool>>(-1, false);  // choice, the other way
  auto sortBy = [header, app, last](int choice) {
    const bool otherWay = last->first == choice && !last->second;
    const auto a = app.lock();
    // A click while another job holds the list changes nothing, the indicator included.
    if (a && StartSort(a, choice, otherWay)) *last = {choice, otherWay};
    // After the header's own handling of a click, which may flip the indicator.
    const int section = last->first == kResultChoice ? -1 : last->first;
    const bool descending = last->first == kScoreChoice ? !last->second : last->second;
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    QMetaObject::invokeMethod(
        header, [header, section, order] { header->setSortIndicator(section, order); }, Qt::QueuedConnection);
  };
  QObject::connect(header, &QHeaderView::sectionClicked, header, [sortBy](int section) {
    if (section >= 0 && section <= kScoreChoice) sortBy(section);
  });
  QObject::connect(MenuItem(menu, "按结果排序"), &QAction::triggered, header, [sortBy] { sortBy(kResultChoice); });
}

}  // namespace vk
