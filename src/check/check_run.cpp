#include "check/check_run.h"

#include <thread>

#include "check/check_lock.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"

namespace vk {

namespace {

// A bound on each sleep of the driver, never a delay: it is woken as soon as
// a worker finishes or the run is stopped.
constexpr std::chrono::milliseconds kDriverWaitBound{200};

bool StartDetached(std::function<void()> body) try {
  std::thread(std::move(body)).detach();
  return true;
} catch (...) {
  return false;
}

// False when the row is gone.
bool ColourPlateCell(ListModel& plates, RowId row, Colour back) {
  return plates.SetCellColour(row, kPlateNumberColumn, kBlack, back, true);
}

// The note of a row that got no answer: "Err.失败", and why when the reply says.
std::string FailureNote(const QueryReply& reply) {
  const std::string note = Gbk("Err.失败");
  return reply.failureNote.empty() ? note : note + Gbk("：") + reply.failureNote;
}

// Runs the row's closing step however QueryOnePlate leaves.
class FinishRowOnExit {
 public:
  explicit FinishRowOnExit(std::function<void()> finish) : finish_(std::move(finish)) {}
  ~FinishRowOnExit() { finish_(); }
  FinishRowOnExit(const FinishRowOnExit&) = delete;
  FinishRowOnExit& operator=(const FinishRowOnExit&) = delete;

 private:
  std::function<void()> finish_;
};

}  // namespace

CheckRun::CheckRun(std::shared_ptr<CheckRunState> state, std::uint64_t serial, CheckRunEnvironment environment)
    : state_(std::move(state)), serial_(serial), env_(std::move(environment)) {}

void CheckRun::Begin(int rowCount) {
  remaining_ = rowCount;
  available_ = 0;
  if (env_.showRemaining) env_.showRemaining(remaining_);
  running_ = true;
  if (env_.showAvailable) env_.showAvailable(available_);
}

bool CheckRun::IsNewest() const { return state_->serial_ == serial_; }

int CheckRun::Remaining() const {
  std::lock_guard lock(CheckLock());
  return remaining_;
}

int CheckRun::Available() const {
  std::lock_guard lock(CheckLock());
  return available_;
}

int CheckRun::ActiveWorkers() const {
  std::lock_guard lock(CheckLock());
  return active_;
}

bool CheckRun::WaitUntilIdle(std::chrono::milliseconds bound) const {
  std::unique_lock lock(CheckLock());
  return changed_.wait_for(lock, bound, [this] { return active_ <= 0; });
}

void CheckRun::Stop() {
  running_ = false;
  // Taking the lock orders the flag before the driver's next test, so the
  // wake-up cannot slip in between its test and its sleep.
  std::lock_guard lock(CheckLock());
  changed_.notify_all();
}

void CheckRun::WaitWhile(const std::function<bool()>& busy) {
  std::unique_lock lock(CheckLock());
  while (running_ && busy()) changed_.wait_for(lock, kDriverWaitBound);
}

void CheckRun::Drive() {
  ListModel& plates = *env_.plates;
  // Before any worker of this run exists: every row unanswered, no colours.
  plates.SetAllValues(kNoAnswer);
  plates.ClearCellColours();
  // Rows are taken by id, so a row deleted meanwhile is skipped, not confused
  // with the row that moved into its place.
  for (RowId row : plates.Ids()) {
    WaitWhile([this] { return active_ >= kMostWorkers; });
    if (!running_) break;
    StartWorker(row);
  }
  WaitWhile([this] { return active_ > 0; });
}

void CheckRun::StartWorker(RowId row) {
  std::shared_ptr<CheckRun> self = shared_from_this();
  auto body = [self, row] { self->QueryOnePlate(row); };
  const bool started = env_.startThread ? env_.startThread(body) : StartDetached(body);
  // No thread to be had: the row is asked here, so it still ends like the others.
  if (!started) body();
  // The count rises after the start; the worker lowers it as its last step,
  // so it may run below zero for a moment but is exact once both are done.
  std::lock_guard lock(CheckLock());
  ++active_;
}

void CheckRun::FinishRow() {
  std::lock_guard lock(CheckLock());
  --remaining_;
  if (IsNewest() && env_.showRemaining) env_.showRemaining(remaining_);
  --active_;
  changed_.notify_all();
}

bool CheckRun::WriteIfNewest(const std::function<void()>& write) {
  // Under the check lock, like the switch to a new run: a write either lands
  // before the new run begins (whose reset then clears it) or is dropped.
  std::lock_guard lock(CheckLock());
  if (!IsNewest()) return false;
  write();
  return true;
}

void CheckRun::QueryOnePlate(RowId row) {
  FinishRowOnExit finish([this] { FinishRow(); });
  try {
    ListModel& plates = *env_.plates;
    bool present = false;
    WriteIfNewest([&] { present = ColourPlateCell(plates, row, kGrey); });
    if (!present) return;  // deleted meanwhile, or a newer run owns the rows: no result
    const std::string plate = plates.Text(row, kPlateNumberColumn);
    if (env_.isOverdue && env_.isOverdue(plate)) {
      WriteIfNewest([&] { ColourPlateCell(plates, row, kBlue); });
      return;
    }
    const QueryAccount account = env_.account ? env_.account() : QueryAccount{};
    const int line = env_.lineIndex ? env_.lineIndex() : -1;
    const QueryReply reply = env_.query ? env_.query(QueryRequestText(plate, account, line)) : QueryReply();
    const std::string answer = AnswerText(reply.body);
    switch (ClassifyAnswer(answer)) {
      case QueryOutcome::Failed:
        WriteIfNewest([&] { plates.SetText(row, kNoteColumn, FailureNote(reply)); });
        break;
      case QueryOutcome::Available: {
        {
          std::lock_guard lock(CheckLock());
          ++available_;
          if (IsNewest() && env_.showAvailable) env_.showAvailable(available_);
        }
        WriteIfNewest([&] {
          ColourPlateCell(plates, row, kGreen);
          plates.SetValue(row, kAvailable);
        });
        break;
      }
      case QueryOutcome::Taken:
        WriteIfNewest([&] {
          ColourPlateCell(plates, row, kRed);
          plates.SetValue(row, kTaken);
        });
        break;
      case QueryOutcome::Other:
        WriteIfNewest([&] { plates.SetText(row, kNoteColumn, answer); });
        break;
    }
  } catch (...) {
    // A failure of one row never reaches the driver; the row keeps NoAnswer.
  }
}

std::shared_ptr<CheckRun> CheckRunState::BeginRun(CheckRunEnvironment environment) {
  const int rowCount = static_cast<int>(environment.plates->RowCount());
  std::lock_guard lock(CheckLock());
  auto run = std::make_shared<CheckRun>(shared_from_this(), ++serial_, std::move(environment));
  newest_ = run;
  run->Begin(rowCount);
  return run;
}

void CheckRunState::StopNewestRun() {
  if (std::shared_ptr<CheckRun> run = NewestRun()) run->Stop();
}

std::shared_ptr<CheckRun> CheckRunState::NewestRun() const {
  std::lock_guard lock(CheckLock());
  return newest_.lock();
}

}  // namespace vk
