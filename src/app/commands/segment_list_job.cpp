#include "app/commands/segment_list_job.h"

#include "app/app.h"
#include "lists/list_reservation.h"

namespace vk {

namespace {

void SetSegmentListButtonsDisabled(MainWindowPort& window, bool disabled) {
  window.SetButtonDisabled(WindowButton::CollectSegments, disabled);
  window.SetButtonDisabled(WindowButton::FilterPlates, disabled);
}

}  // namespace

bool StartSegmentListJob(const std::shared_ptr<App>& app, JobRoutine job) {
  auto reservation = std::make_shared<ListReservation>(app->Segments());
  if (!reservation->Held()) return false;
  SetSegmentListButtonsDisabled(app->Window(), true);
  StartJob(std::move(job), [app, reservation] {
    reservation->Release();
    SetSegmentListButtonsDisabled(app->Window(), false);
  });
  return true;
}

}  // namespace vk
