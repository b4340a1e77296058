#include "platform/qt/lists/list_views.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace vk {

namespace {

Colour ToColour(const QColor& colour) {
  return Rgb(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue()));
}

// The height of a row as the item delegate asks for it: a check box and a
// line of text, Chinese included, in the view's font and style.
int RowHeight(QTableView* view) {
  view->ensurePolished();
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = QString::fromUtf8("粤0");
  option.font = view->font();
  option.fontMetrics = view->fontMetrics();
  return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).height();
}

// A header whose sort arrow points up for ascending order, as a user reads
// it (the smallest at the top). The toolkit hands the style "down" for
// ascending, and the style draws what it is handed.
class ReportListHeader : public QHeaderView {
 public:
  explicit ReportListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (!isSortIndicatorShown() || sortIndicatorSection() != logicalIndex) return;
    option->sortIndicator =
        sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
  }
};

}  // namespace

std::vector<ListColumn> SegmentListColumns() {
  return {{QString::fromUtf8("号段"), 200}, {QString::fromUtf8("投放时间"), 160}};
}

std::vector<ListColumn> PlateListColumns() {
  // "评分" is computed from the plate (see WirePlateScore); nothing is stored for it.
  return {{QStringLiteral("Id"), 50},
          {QString::fromUtf8("号牌"), 125},
          {QString::fromUtf8("投放日期"), 170},
          {QString::fromUtf8("评分"), 56}};
}

QTableView* CreateReportList(QWidget* parent, const std::vector<ListColumn>& columns) {
  auto* view = new QTableView(parent);
  view->setHorizontalHeader(new ReportListHeader(view));
  view->setModel(new ListTableModel(columns, view));
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QHeaderView* rows = view->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(RowHeight(view));
  QHeaderView* header = view->horizontalHeader();
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) view->setColumnWidth(c, columns[c].width);
  return view;
}

void FitNumberColumn(QTableView* view, int digits) {
  view->ensurePolished();
  const QStyle* style = view->style();
  // The cell holds the check box, the space after it and the text within the
  // item's margins; digits all have the same advance in the fonts we use.
  const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const int text = view->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0')));
  const int needed = indicator + text + 4 * margin + 12;  // 12: the header section's padding
  view->setColumnWidth(0, std::max(view->columnWidth(0), needed));
}

ListTableModel* ReportListModel(QTableView* view) { return qobject_cast<ListTableModel*>(view->model()); }

void ShowListInView(QTableView* view, std::shared_ptr<ListModel> list) {
  view->ensurePolished();
  const QPalette& palette = view->palette();
  list->SetOwnColours({ToColour(palette.color(QPalette::Text)), ToColour(palette.color(QPalette::Base))});
  ReportListModel(view)->Bind(std::move(list));
}

}  // namespace vk
