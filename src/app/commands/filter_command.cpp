#include "app/commands/filter_command.h"

#include "app/app.h"
#include "app/commands/segment_list_job.h"
#include "filter/segment_filter.h"
#include "text/encoding.h"

namespace vk {

namespace {

constexpr int kCheckPage = 2;  // "查号"

}  // namespace

void OnFilterPlatesClicked(const std::shared_ptr<App>& app) {
  // While a collection is refilling the list, the click does nothing.
  StartSegmentListJob(app, [app](JobEnding& ending) {
    FilterSegments(*app);
    ending.Run();  // the buttons come back before the notice waits for its answer
    app->Window().SetCurrentPage(kCheckPage);
    app->ShowNotice(Gbk("筛选完毕！"));
  });
}

std::size_t FilterSegments(App& app) {
  MainWindowPort& window = app.Window();
  const DigitPatterns patterns =
      ReadDigitPatterns(window.EditText(WindowEdit::IncludePatterns), window.EditText(WindowEdit::ExcludePatterns));
  return FilterSegmentList(app.Segments(), app.Plates(), patterns,
                           [&window] { return ProvincePrefix(window.RegionSelectedText()); });
}

}  // namespace vk
