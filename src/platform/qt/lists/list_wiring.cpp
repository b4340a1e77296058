#include "platform/qt/lists/list_wiring.h"

#include <QKeySequence>
#include <functional>

#include "app/app.h"
#include "app/commands/filter_command.h"
#include "lists/list_commands.h"
#include "app/commands/plate_file_commands.h"
#include "app/commands/plate_list_commands.h"
#include "app/commands/table_export_command.h"
#include "platform/qt/command_wiring.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/lists/plate_score_column.h"
#include "platform/qt/lists/plate_view.h"
#include "platform/qt/lists/plate_sort_header.h"
#include "platform/qt/lists/statistics_view.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/dialogs/qt_file_dialog.h"

namespace vk {

namespace {

// The list as a shared pointer that keeps the whole App alive while the view shows it.
std::shared_ptr<ListModel> Share(const std::shared_ptr<App>& app, ListModel& list) {
  return std::shared_ptr<ListModel>(app, &list);
}

}  // namespace

void WireListCommands(MainWindow* window, const std::shared_ptr<App>& app) {
  app->SetFileDialog(std::make_shared<QtFileDialog>(window));
  ShowListInView(window->SegmentList(), Share(app, app->Segments()));
  ShowListInView(window->PlateList(), Share(app, app->Plates()));
  WirePlateView(window);

  const std::weak_ptr<App> weak = app;
  ShowPlateScores(window->PlateList(), weak);
  QMenu* segments = window->SegmentMenu();
  OnItem(segments, "全选", weak, [](const auto& a) { SelectAllRows(a->Segments()); });
  OnItem(segments, "反选", weak, [](const auto& a) { InvertChecks(a->Segments()); });

  QMenu* plates = window->PlateMenu();
  const std::pair<const char*, PlateListCommand> listCommands[] = {
      {"全选", PlateListCommand::SelectAll},          {"反选", PlateListCommand::Invert},
      {"删除选中", PlateListCommand::DeleteChecked},  {"全部删除", PlateListCommand::DeleteAll},
      {"去除重复", PlateListCommand::RemoveDuplicates}, {"撤销", PlateListCommand::Undo}};
  for (const auto& entry : listCommands) {
    const PlateListCommand command = entry.second;
    OnItem(plates, entry.first, weak, [command](const auto& a) { RunPlateListCommand(a, command); });
  }
  // "撤销" answers Ctrl+Z anywhere in the window (an edit box keeps its own).
  QAction* undo = MenuItem(plates, "撤销");
  undo->setShortcut(QKeySequence::Undo);
  undo->setShortcutContext(Qt::WindowShortcut);
  window->addAction(undo);
  OnItem(plates, "导入号码[一行一个]", weak, [](const auto& a) { ImportPlatesCommand(a); });
  OnItem(plates, "导出失败号码", weak, [](const auto& a) { ExportPlatesCommand(a, PlateSelection::Failed); });
  OnItem(plates, "导出选中", weak, [](const auto& a) { ExportPlatesCommand(a, PlateSelection::Checked); });
  // The table holds the rows the view "显示：" shows when the click comes.
  QComboBox* view = window->ViewFilterBox();
  OnItem(plates, "导出表格…", weak,
         [view](const auto& a) { ExportTableCommand(a, ViewFilterResult(view->currentIndex())); });

  WirePlateSorting(window->PlateList(), plates, weak);

  // 统计 only reads the list, so no job on it greys it out: it sits apart
  // from the commands, after a separator.
  plates->addSeparator();
  QAction* statistics = plates->addAction(QString::fromUtf8("统计"));
  statistics->setObjectName(statistics->text());
  QObject::connect(statistics, &QAction::triggered, window,
                   [window, list = Share(app, app->Plates())] { ShowStatisticsView(window, list); });

  OnButton(window, "超级按钮_导出号牌", weak,
           [](const auto& a) { ExportPlatesCommand(a, PlateSelection::Available); });
  OnButton(window, "超级按钮_筛选号牌", weak, [](const auto& a) { OnFilterPlatesClicked(a); });
}

}  // namespace vk
