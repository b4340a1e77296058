#include "app/commands/plate_list_commands.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "app/commands/plate_list_undo.h"
#include "lists/list_commands.h"
#include "lists/plate_result.h"
#include "text/encoding.h"

namespace vk {

namespace {

struct CommandText {
  const char* name;  // UTF-8, as the menu shows it
  const char* busy;  // UTF-8, shown on the list while it works
};

CommandText TextOf(PlateListCommand command) {
  switch (command) {
    case PlateListCommand::SelectAll: return {"全选", "正在全选…"};
    case PlateListCommand::Invert: return {"反选", "正在反选…"};
    case PlateListCommand::DeleteChecked: return {"删除选中", "正在删除选中的号牌…"};
    case PlateListCommand::DeleteAll: return {"全部删除", "正在删除全部号牌…"};
    case PlateListCommand::RemoveDuplicates: return {"去除重复", "正在去除重复…"};
    case PlateListCommand::Undo: return {"撤销", "正在撤销…"};
  }
  return {"", ""};
}

// Runs a command other than "撤销"; those that can be undone keep the way back.
void Apply(PlateListCommand command, ListModel& plates, PlateListUndo& undo) {
  if (command == PlateListCommand::SelectAll) return SelectAllRows(plates);
  if (command == PlateListCommand::Invert) return InvertChecks(plates);
  ListUndo kept;
  const std::size_t rowsBefore = plates.RowCount();
  switch (command) {
    case PlateListCommand::DeleteChecked: DeleteCheckedPlates(plates, &kept); break;
    case PlateListCommand::DeleteAll: DeleteAllPlates(plates, &kept); break;
    case PlateListCommand::RemoveDuplicates: RemoveDuplicatePlates(plates, &kept); break;
    default: break;
  }
  // A command that removed nothing (nothing ticked, no repeat) leaves the way
  // back from the one before it: "撤销" after it is meant for that one.
  if (plates.RowCount() == rowsBefore) return;
  undo.kept = std::move(kept);
  undo.name = Gbk(TextOf(command).name);
}

// "全部删除" of a list that holds results goes ahead only when the user says so.
bool DeleteAllConfirmed(App& app) {
  if (CountPlateResults(app.Plates()).withResult == 0) return true;
  const std::string question = Gbk("号牌列表中有查询结果（可用、占用、逾期或失败的号牌）。\r\n\r\n确定要全部删除吗？"
                                   "删除后可以用“撤销”（Ctrl+Z）恢复。");
  return app.Messages().ShowMessage(question, kButtonsYesNo, kIconWarning, Gbk("温馨提示："), true) == kAnswerYes;
}

std::size_t TickedRows(const ListModel& list) {
  std::size_t ticked = 0;
  list.ForEachRow([&ticked](const ListRow& row) { ticked += row.checked ? 1 : 0; });
  return ticked;
}

std::string Count(std::size_t n) { return std::to_string(n); }

// What the command did, after its name and "：".
std::string Outcome(PlateListCommand command, const PlateListCounts& c) {
  if (c.rowsBefore == 0) return Gbk("号牌列表是空的");
  const std::size_t dropped = c.rowsBefore - c.rowsAfter;
  switch (command) {
    case PlateListCommand::SelectAll: return Gbk("勾选全部") + Count(c.rowsAfter) + Gbk("个号牌");
    case PlateListCommand::Invert:
      return Gbk("勾选") + Count(c.tickedAfter) + Gbk("个号牌，取消勾选") + Count(c.rowsAfter - c.tickedAfter) +
             Gbk("个");
    case PlateListCommand::DeleteChecked:
      if (dropped == 0) return Gbk("没有勾选的号牌");
      return Gbk("删除") + Count(dropped) + Gbk("个号牌，剩余") + Count(c.rowsAfter) + Gbk("个");
    case PlateListCommand::DeleteAll: return Gbk("删除") + Count(dropped) + Gbk("个号牌");
    case PlateListCommand::RemoveDuplicates:
      if (dropped == 0) return Gbk("没有重复号牌");
      return Gbk("删除") + Count(dropped) + Gbk("个重复号牌，剩余") + Count(c.rowsAfter) + Gbk("个");
    case PlateListCommand::Undo: break;
  }
  return {};
}

}  // namespace

std::string PlateListCommandReport(PlateListCommand command, const PlateListCounts& counts) {
  return Gbk(TextOf(command).name) + Gbk("：") + Outcome(command, counts);
}

void RunPlateListCommand(const std::shared_ptr<App>& app, PlateListCommand command) {
  // "全部删除" may first ask: nothing shows as busy before the user has answered.
  const bool asksFirst = command == PlateListCommand::DeleteAll;
  const std::string busy = Gbk(TextOf(command).busy);
  StartListJob(app, ListJobLists::Plates, asksFirst ? std::string() : busy, [app, command, busy](JobEnding&) {
    // The job holds the list: no other job adds or removes rows meanwhile,
    // so the counts before and after are this command's own.
    if (command == PlateListCommand::Undo) {
      app->Log().AppendLog(UndoLastPlateListCommand(*app));
      return;
    }
    if (command == PlateListCommand::DeleteAll) {
      if (!DeleteAllConfirmed(*app)) {
        app->Log().AppendLog(Gbk("全部删除：已取消"));
        return;
      }
      app->Window().ShowListWork(WindowList::Plates, busy);
    }
    ListModel& plates = app->Plates();
    PlateListCounts counts;
    counts.rowsBefore = plates.RowCount();
    Apply(command, plates, app->PlateUndo());
    counts.rowsAfter = plates.RowCount();
    if (command == PlateListCommand::Invert) counts.tickedAfter = TickedRows(plates);
    app->Log().AppendLog(PlateListCommandReport(command, counts));
  });
}

}  // namespace vk
