#include "platform/qt/lists/plate_view.h"

#include <QKeySequence>
#include <QShortcut>
#include <iterator>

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
  QObject::connect(window->ViewFilterBox(), &QComboBox::currentIndexChanged, model,
                   [model](int entry) { model->SetRowRule(ViewFilterRule(entry)); });

  new PlateFinder(window->PlateList(), window->FindEdit(), window->FindNote());
  auto* open = new QShortcut(QKeySequence::Find, window);
  QObject::connect(open, &QShortcut::activated, window, [window] { OpenFindBar(window); });
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window->FindEdit());
  close->setContext(Qt::WidgetShortcut);
  QObject::connect(close, &QShortcut::activated, window, [window] { CloseFindBar(window); });
}

}  // namespace vk
