#include "app/commands/filter_command.h"

#include "app/app.h"
#include "text/encoding.h"
#include "app/worker.h"
#include "filter/segment_filter.h"
#include "lists/list_reservation.h"

namespace vk {

namespace {

constexpr int kCheckPage = 2;  // "查号"

void SetFilterButtonsDisabled(MainWindowPort& window, bool disabled) {
  window.SetButtonDisabled(WindowButton::FilterPlates, disabled);
  window.SetButtonDisabled(WindowButton::CollectSegments, disabled);
}

}  // namespace

void OnFilterPlatesClicked(const std::shared_ptr<App>& app) {
  auto reservation = std::make_shared<ListReservation>(app->Segments());
  if (!reservation->Held()) return;  // a collection is refilling the list
  SetFilterButtonsDisabled(app->Window(), true);
  StartJob(
      [app](JobEnding& ending) {
        FilterSegments(*app);
        ending.Run();
        app->Window().SetCurrentPage(kCheckPage);
        app->ShowNotice(Gbk("筛选完毕！"));
      },
      [app, reservation] {
        reservation->Release();
        SetFilterButtonsDisabled(app->Window(), false);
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
