#include "app/commands/plate_list_sort.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "app/commands/plate_list_undo.h"
#include "text/encoding.h"

namespace vk {

namespace {

const char* KeyName(PlateSortKey key) {
  switch (key) {
    case PlateSortKey::Number: return "序号";
    case PlateSortKey::Plate: return "号牌";
    case PlateSortKey::Note: return "投放日期";
    case PlateSortKey::Result: return "查询结果";
  }
  return "";
}

}  // namespace

std::string PlateSortReport(PlateSortKey key, bool descending, std::size_t rows) {
  return Gbk("排序：按") + Gbk(KeyName(key)) + Gbk(descending ? "降序" : "升序") + Gbk("排列") +
         std::to_string(rows) + Gbk("个号牌");
}

bool RunPlateListSort(const std::shared_ptr<App>& app, PlateSortKey key, bool descending) {
  return StartListJob(app, ListJobLists::Plates, Gbk("正在排序…"), [app, key, descending](JobEnding&) {
    if (CheckIsRunning(*app)) {
      app->Log().AppendLog(Gbk("排序：正在查询，查询结束后再排序"));
      return;
    }
    PlateListUndo& undo = app->PlateUndo();
    // The job holds the list: nothing removes or reorders rows meanwhile.
    if (!SortPlates(app->Plates(), key, descending, &undo.kept)) {
      app->Log().AppendLog(Gbk("排序：号牌列表在排序时变了，没有排序"));
      return;
    }
    undo.name = Gbk("排序");
    app->Log().AppendLog(PlateSortReport(key, descending, app->Plates().RowCount()));
  });
}

}  // namespace vk
