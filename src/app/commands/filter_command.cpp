#include "app/commands/filter_command.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "filter/number_shapes.h"
#include "filter/segment_filter.h"
#include "text/encoding.h"

namespace vk {

namespace {

constexpr int kCheckPage = 2;  // "查号"

bool AnyRowTicked(const ListModel& list) {
  bool ticked = false;
  list.ForEachRow([&ticked](const ListRow& row) { ticked = ticked || row.checked; });
  return ticked;
}

// The run's outcome in the log, so a run that made nothing says why.
void LogFilterOutcome(App& app, bool anyTicked, std::size_t plates) {
  if (!anyTicked)
    app.Log().AppendLog(Gbk("筛选号牌：没有勾选的投放号段，未生成号牌。请先在“投放号段”中勾选号段"));
  else
    app.Log().AppendLog(Gbk("筛选号牌：生成") + std::to_string(plates) + Gbk("个号牌"));
}

}  // namespace

void OnFilterPlatesClicked(const std::shared_ptr<App>& app) {
  // While a collection is refilling the segments or another job works on the
  // plates, the click does nothing.
  StartListJob(app, ListJobLists::SegmentsAndPlates, Gbk("正在筛选号牌…"), [app](JobEnding& ending) {
    DigitPatterns patterns;
    std::string refusedShape;
    if (!ReadFilterBoxes(*app, patterns, refusedShape)) {
      app->Log().AppendLog(Gbk("筛选号牌：号型“") + refusedShape + Gbk("”无法识别，未筛选"));
      ending.Run();
      app->ShowNotice(ShapeRefusalText(refusedShape), kIconWarning);
      return;
    }
    const bool anyTicked = AnyRowTicked(app->Segments());
    LogFilterOutcome(*app, anyTicked, FilterSegments(*app, patterns));
    ending.Run();  // the buttons come back before the notice waits for its answer
    app->Window().SetCurrentPage(kCheckPage);
    app->ShowNotice(Gbk("筛选完毕！"));
  });
}

bool ReadFilterBoxes(App& app, DigitPatterns& patterns, std::string& refusedShape) {
  MainWindowPort& window = app.Window();
  ShapeList shapes = ReadShapeList(window.EditText(WindowEdit::NumberShapes));
  if (!shapes.refusedToken.empty()) {
    refusedShape = std::move(shapes.refusedToken);
    return false;
  }
  patterns =
      ReadDigitPatterns(window.EditText(WindowEdit::IncludePatterns), window.EditText(WindowEdit::ExcludePatterns));
  patterns.shapes = std::move(shapes.shapes);
  for (const std::string& pattern : PatternsWithoutDigits(patterns))
    app.Log().AppendLog(Gbk("筛选号牌：警告：规则“") + pattern + Gbk("”不含数字，不会匹配任何号牌"));
  return true;
}

std::size_t FilterSegments(App& app, const DigitPatterns& patterns) {
  MainWindowPort& window = app.Window();
  return FilterSegmentList(app.Segments(), app.Plates(), patterns,
                           [&window] { return ProvincePrefix(window.RegionSelectedText()); });
}

}  // namespace vk
