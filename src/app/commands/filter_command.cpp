#include "app/commands/filter_command.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "filter/number_shapes.h"
#include "filter/segment_filter.h"
#include "text/encoding.h"

namespace vk {

namespace {

constexpr int kCheckPage = 2;  // "查号"

// Why a run made no plate, for the log and the notice (GBK, after "筛选号牌：").
std::string EmptyFilterText(EmptyFilterReason reason) {
  switch (reason) {
    case EmptyFilterReason::NoTickedSegment:
      return Gbk("没有勾选的投放号段，未生成号牌。请先在“投放号段”中勾选号段");
    case EmptyFilterReason::NoCandidate:
      return Gbk("勾选的投放号段展开不出号牌（号段太短或数字位不足3位），未生成号牌");
    case EmptyFilterReason::NoIncludeMatch:
      return Gbk("勾选号段的号牌都不含“包含”中的数字，未生成号牌。请改一改“包含”");
    case EmptyFilterReason::AllExcluded:
      return Gbk("含有“包含”数字的号牌都含有“不包含”中的数字，全部被排除，未生成号牌。请改一改“不包含”");
    case EmptyFilterReason::NoShapeMatch:
      return Gbk("符合“包含”和“不包含”的号牌都不合“号型”，未生成号牌。请改一改“号型”");
  }
  return {};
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
    const std::size_t plates = FilterSegments(*app, patterns);
    if (plates == 0) {
      // Nothing to check: the user stays where the patterns can be changed, told why.
      const std::string why = Gbk("筛选号牌：") + EmptyFilterText(WhyNoPlate(app->Segments(), patterns));
      app->Log().AppendLog(why);
      ending.Run();
      app->ShowNotice(why, kIconWarning);
      return;
    }
    app->Log().AppendLog(Gbk("筛选号牌：生成") + std::to_string(plates) + Gbk("个号牌"));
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
