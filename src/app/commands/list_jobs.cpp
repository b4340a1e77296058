#include "app/commands/list_jobs.h"

#include <mutex>

#include "app/app.h"
#include "lists/list_reservation.h"

namespace vk {

namespace {

bool HasSegments(ListJobLists lists) { return lists != ListJobLists::Plates; }
bool HasPlates(ListJobLists lists) { return lists != ListJobLists::Segments; }

// Taking or giving back a reservation and showing the lists' state that
// follows are one step: "筛选号牌" depends on both lists, and two jobs ending
// at once on two threads must not leave it showing an older state.
std::mutex& ListStateMutex() {
  static std::mutex mutex;
  return mutex;
}

// What the window shows of the lists' reservations, for the controls that
// touch the lists given (under ListStateMutex).
void ShowListState(App& app, ListJobLists lists, const std::string& busyText) {
  const bool segmentsBusy = app.Segments().IsReserved();
  const bool platesBusy = app.Plates().IsReserved();
  MainWindowPort& window = app.Window();
  window.SetButtonDisabled(WindowButton::FilterPlates, segmentsBusy || platesBusy);
  if (HasSegments(lists)) {
    window.SetButtonDisabled(WindowButton::CollectSegments, segmentsBusy);
    window.ShowListWork(WindowList::Segments, busyText);
  }
  if (HasPlates(lists)) {
    window.SetButtonDisabled(WindowButton::ExportUnticked, platesBusy);
    for (WindowMenuItem item : kPlateMenuItems) window.SetMenuItemDisabled(item, platesBusy);
    window.ShowListWork(WindowList::Plates, busyText);
  }
}

// Both reservations a job needs, or none.
struct ListReservations {
  ListReservations(App& app, ListJobLists lists) {
    if (HasSegments(lists)) segments = std::make_unique<ListReservation>(app.Segments());
    if (HasPlates(lists) && (!segments || segments->Held())) plates = std::make_unique<ListReservation>(app.Plates());
  }
  bool Held() const { return (!segments || segments->Held()) && (!plates || plates->Held()); }
  void Release() {
    if (plates) plates->Release();
    if (segments) segments->Release();
  }
  std::unique_ptr<ListReservation> segments, plates;
};

}  // namespace

bool StartListJob(const std::shared_ptr<App>& app, ListJobLists lists, const std::string& busyText, JobRoutine job) {
  std::shared_ptr<ListReservations> reservations;
  {
    std::lock_guard lock(ListStateMutex());
    reservations = std::make_shared<ListReservations>(*app, lists);
    if (!reservations->Held()) return false;  // the destructor gives back what was taken
    ShowListState(*app, lists, busyText);
  }
  StartJob(std::move(job), [app, lists, reservations] {
    std::lock_guard lock(ListStateMutex());
    reservations->Release();
    ShowListState(*app, lists, {});
  });
  return true;
}

}  // namespace vk
