#include "app/commands/plate_list_sort.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "app/commands/plate_list_undo.h"
#include "filter/plate_score.h"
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

// The sort as a job on the plate list, undone by "撤销"; report names it for the log.
bool RunSortJob(const std::shared_ptr<App>& app, std::function<bool(ListModel&, ListUndo&)> sort,
                std::function<std::string(std::size_t rows)> report) {
  return StartListJob(app, ListJobLists::Plates, Gbk("正在排序…"), [app, sort, report](JobEnding&) {
    if (CheckIsRunning(*app)) {
      app->Log().AppendLog(Gbk("排序：正在查询，查询结束后再排序"));
      return;
    }
    PlateListUndo& undo = app->PlateUndo();
    // The job holds the list: nothing removes or reorders rows meanwhile.
    if (!sort(app->Plates(), undo.kept)) {
      app->Log().AppendLog(Gbk("排序：号牌列表在排序时变了，没有排序"));
      return;
    }
    undo.name = Gbk("排序");
    app->Log().AppendLog(report(app->Plates().RowCount()));
  });
}

}  // namespace

std::string PlateSortReport(PlateSortKey key, bool descending, std::size_t rows) {
  return Gbk("排序：按") + Gbk(KeyName(key)) + Gbk(descending ? "降序" : "升序") + Gbk("排列") +
         std::to_string(rows) + Gbk("个号牌");
}

std::string PlateScoreSortReport(bool lowestFirst, std::size_t rows) {
  return Gbk(lowestFirst ? "排序：按评分从低到高排列" : "排序：按评分从高到低排列") + std::to_string(rows) +
         Gbk("个号牌");
}

bool RunPlateListSort(const std::shared_ptr<App>& app, PlateSortKey key, bool descending) {
  return RunSortJob(
      app, [key, descending](ListModel& plates, ListUndo& undo) { return SortPlates(plates, key, descending, &undo); },
      [key, descending](std::size_t rows) { return PlateSortReport(key, descending, rows); });
}

bool RunPlateListScoreSort(const std::shared_ptr<App>& app, bool lowestFirst) {
  // The rules as they stand at the click, for the whole sort.
  const std::shared_ptr<const Settings> settings = app->CurrentSettings();
  return RunSortJob(
      app,
      [settings, lowestFirst](ListModel& plates, ListUndo& undo) {
        const ScoreRules& rules = settings->scoreRules;
        return SortPlatesByScore(
            plates, [&rules](std::string_view plate) { return PlateScore(plate, rules); }, lowestFirst, &undo);
      },
      [lowestFirst](std::size_t rows) { return PlateScoreSortReport(lowestFirst, rows); });
}

}  // namespace vk
