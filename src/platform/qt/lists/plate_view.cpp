#include "platform/qt/lists/plate_view.h"

#include <QKeySequence>
#include <QShortcut>
#include <memory>
#include <iterator>

#include "platform/qt/lists/list_menus.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/lists/plate_finder.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/window/tab_control.h"

namespace vk {

namespace {

// The page that holds the plate list.
constexpr int kCheckPage = 2;

void OpenFindBar(MainWindow* window) {
  if (window->Tabs()->CurrentPage() != kCheckPage) return;
  window->FindBar()->show();
  window->FindEdit()->setFocus(Qt::ShortcutFocusReason);
  window->FindEdit()->selectAll();
}

void CloseFindBar(MainWindow* window) {
  window->FindBar()->hide();
  window->FindNote()->clear();
  window->PlateList()->setFocus(Qt::OtherFocusReason);
}

// "共N个号牌", and with a view filter "共N个号牌，显示M个".
void ShowPlateCount(MainWindow* window, ListTableModel* model) {
  const std::size_t rows = model->List() ? model->List()->RowCount() : 0;
  QString text = QString::fromUtf8("共%1个号牌").arg(rows);
  if (model->HasRowRule()) text += QString::fromUtf8("，显示%1个").arg(model->rowCount());
  window->PlateCountLabel()->setText(text);
}

// Rows a check has just written change a few at a time, a few dozen when the
// window was busy between two repaints; a wider change (the reset at a run's
// start, a tick of every row) is not a current row.
constexpr int kWidestFollowedChange = 64;

// With the option ticked and a check running ("停止查询" usable), the row a
// check has just written is scrolled into view.
void FollowCheckedRows(MainWindow* window, ListTableModel* model) {
  QObject::connect(model, &QAbstractItemModel::dataChanged, window,
                   [window, model](const QModelIndex& first, const QModelIndex& last) {
                     if (!window->FollowCheckBox()->isChecked() || !window->Button("超级按钮_停止查询")->isEnabled())
                       return;
                     if (last.row() - first.row() >= kWidestFollowedChange) return;
                     window->PlateList()->scrollTo(model->index(last.row(), 0), QAbstractItemView::EnsureVisible);
                   });
}

}  // namespace

std::optional<PlateResult> ViewFilterResult(int entry) {
  if (entry < 1 || entry > static_cast<int>(kPlateResultOrder.size())) return std::nullopt;
  return kPlateResultOrder[entry - 1];
}

RowRule ViewFilterRule(int entry) {
  const std::optional<PlateResult> wanted = ViewFilterResult(entry);
  if (!wanted) return {};
  return [wanted = *wanted](const ListRow& row) { return PlateResultOf(row) == wanted; };
}

void WirePlateView(MainWindow* window) {
  ListTableModel* model = ReportListModel(window->PlateList());
  QObject::connect(window->ViewFilterBox(), &QComboBox::currentIndexChanged, model, [window, model](int entry) {
    model->SetRowRule(ViewFilterRule(entry));
    ShowPlateCount(window, model);
  });
  auto count = [window, model] { ShowPlateCount(window, model); };
  QObject::connect(model, &QAbstractItemModel::rowsInserted, window, count);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, window, count);
  QObject::connect(model, &QAbstractItemModel::modelReset, window, count);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, window, count);
  QObject::connect(model, &ListTableModel::RowsLookedThrough, window, count);
  FollowCheckedRows(window, model);

  new PlateFinder(window->PlateList(), window->FindEdit(), window->FindNote());
  // "查找" in the list's menu carries Ctrl+F, for the whole window.
  QAction* find = MenuItem(window->PlateMenu(), "查找");
  find->setShortcut(QKeySequence::Find);
  find->setShortcutContext(Qt::WindowShortcut);
  window->addAction(find);
  QObject::connect(find, &QAction::triggered, window, [window] { OpenFindBar(window); });
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window->FindEdit());
  close->setContext(Qt::WidgetShortcut);
  QObject::connect(close, &QShortcut::activated, window, [window] { CloseFindBar(window); });
}

void ScrollToListRow(QTableView* view, std::size_t position) {
  ListTableModel* model = ReportListModel(view);
  // Once the view has the row: scrolled after the view has taken in the rows
  // around it (its scroll range follows a change of rows a moment later).
  auto shown = [view, model, position] {
    if (model->ViewRowOf(position) < 0) return false;
    QMetaObject::invokeMethod(
        view,
        [view, model, position] {
          const int row = model->ViewRowOf(position);
          if (row < 0) return;
          view->doItemsLayout();
          view->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
        },
        Qt::QueuedConnection);
    return true;
  };
  if (shown()) return;
  // Not in the view yet: at the next batches of rows it takes in (a view
  // filter that hides the row leaves it after a bounded number of them).
  constexpr int kMostBatches = 1000;
  auto connection = std::make_shared<QMetaObject::Connection>();
  auto batches = std::make_shared<int>(0);
  *connection = QObject::connect(model, &QAbstractItemModel::rowsInserted, view, [connection, batches, shown] {
    if (shown() || ++*batches >= kMostBatches) QObject::disconnect(*connection);
  });
}

}  // namespace vk
