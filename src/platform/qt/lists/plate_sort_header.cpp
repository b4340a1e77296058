#include "platform/qt/lists/plate_sort_header.h"

#include <QHeaderView>
#include <QMetaObject>

#include "app/commands/plate_list_sort.h"
#include "platform/qt/lists/list_menus.h"

namespace vk {

namespace {

// The sort key of each header section, in column order; the results come last.
constexpr PlateSortKey kSectionKeys[] = {PlateSortKey::Number, PlateSortKey::Plate, PlateSortKey::Note,
                                         PlateSortKey::Result};
constexpr int kResultChoice = 3;

}  // namespace

void WirePlateSorting(QTableView* plates, QMenu* menu, const std::weak_ptr<App>& app) {
  QHeaderView* header = plates->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  auto last = std::make_shared<std::pair<int, bool>>(-1, false);  // choice, descending
  auto sortBy = [header, app, last](int choice) {
    const bool descending = last->first == choice && !last->second;
    const auto a = app.lock();
    // A click while another job holds the list changes nothing, the indicator included.
    if (a && RunPlateListSort(a, kSectionKeys[choice], descending)) *last = {choice, descending};
    // After the header's own handling of a click, which may flip the indicator.
    const int section = last->first == kResultChoice ? -1 : last->first;
    const Qt::SortOrder order = last->second ? Qt::DescendingOrder : Qt::AscendingOrder;
    QMetaObject::invokeMethod(
        header, [header, section, order] { header->setSortIndicator(section, order); }, Qt::QueuedConnection);
  };
  QObject::connect(header, &QHeaderView::sectionClicked, header, [sortBy](int section) {
    if (section >= 0 && section < kResultChoice) sortBy(section);
  });
  QObject::connect(MenuItem(menu, "按结果排序"), &QAction::triggered, header, [sortBy] { sortBy(kResultChoice); });
}

}  // namespace vk
