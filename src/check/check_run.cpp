#include "check/check_run.h"

#include <thread>

#include "check/check_lock.h"
#include "lists/highest_first.h"
#include "lists/list_layouts.h"
#include "lists/plate_result.h"
#include "text/encoding.h"

namespace vk {

namespace {

// A bound on each sleep of the driver, never a delay: it is woken as soon as
// a worker finishes or the run is stopped.
constexpr std::chrono::milliseconds kDriverWaitBound{200};

// The rows a run reads to choose what it asks go this many at a time.
constexpr std::size_t kRowsReadAtOnce = 4096;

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
  total_ = rowCount;
  remaining_ = rowCount;
  available_ = 0;
  meter_.emplace(NowMs(), rowCount);
  if (env_.showRemaining) env_.showRemaining(remaining_);
  running_ = true;
  if (env_.showAvailable) env_.showAvailable(available_);
  ShowProgress(true);
}

std::int64_t CheckRun::NowMs() const {
  if (env_.clockMs) return env_.clockMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CheckRun::IsNewest() const { return state_->serial_ == serial_; }

int CheckRun::Remaining() const {
  std::lock_guard lock(CheckLock());
  return remaining_;
}

bool CheckRun::FoundEnough() const {
  std::lock_guard lock(CheckLock());
  return foundEnough_;
}

int CheckRun::Available() const {
  std::lock_guard lock(CheckLock());
  return available_;
}

int CheckRun::ActiveWorkers() const {
  std::lock_guard lock(CheckLock());
  return active_;
}

CheckTally CheckRun::Tally() const {
  std::lock_guard lock(CheckLock());
  CheckTally tally;
  tally.total = total_;
  tally.remaining = remaining_;
  tally.available = available_;
  tally.taken = taken_;
  tally.overdue = overdue_;
  tally.failed = failed_;
  tally.stopped = stoppedEarly_;
  tally.elapsedMs = meter_ ? NowMs() - meter_->StartMs() : 0;
  return tally;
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

void CheckRun::ShowProgress(bool evenIfNotDue) {
  if (!meter_ || !env_.showProgress || !IsNewest()) return;
  const int done = total_ - remaining_;
  const std::int64_t now = NowMs();
  std::optional<CheckProgress> progress = evenIfNotDue ? meter_->Measure(now, done) : meter_->MeasureIfDue(now, done);
  if (!progress) return;
  if (now < slowDownUntilMs_) progress->slowDownSecondsLeft = (slowDownUntilMs_ - now + 999) / 1000;
  env_.showProgress(*progress);
}

void CheckRun::WaitWhile(const std::function<bool()>& busy, bool untilPause) {
  std::unique_lock lock(CheckLock());
  ShowProgress(false);
  while (running_ && busy() && !(untilPause && !pauseAnswer_.empty())) {
    changed_.wait_for(lock, kDriverWaitBound);
    ShowProgress(false);
  }
}

void CheckRun::AskWhetherToGoOn(const std::string& answer) {
  if (env_.log) env_.log(CheckPauseLine(answer));
  const std::int64_t askedAt = NowMs();
  const bool goOn = env_.confirmContinue(answer);
  {
    std::lock_guard lock(CheckLock());
    pauseAnswer_.clear();
    // The time the question was open is not the service's: it stays out of the rate.
    if (meter_) meter_->LeaveOut(NowMs() - askedAt);
  }
  if (!goOn) {
    Stop();
    return;
  }
  if (running_ && env_.log) env_.log(CheckResumeLine());
}

std::vector<RowId> RowsToAsk(const CheckRunEnvironment& environment) {
  if (!AsksOnlySomeRows(environment) && !environment.plateScore) return environment.plates->Ids();
  std::vector<RowId> rows;
  std::vector<int> scores;  // with plateScore, each row's beside its id
  const auto take = [&](const ListRow& row) {
    const PlateResult result = PlateResultOf(row);
    if (environment.onlyFailed && result != PlateResult::Failed) return;
    if (environment.onlyUnanswered && !NeedsAsking(result)) return;
    rows.push_back(row.id);
    if (environment.plateScore) scores.push_back(environment.plateScore(row.texts[kPlateNumberColumn]));
  };
  // A batch at a time: the window paints between batches.
  RowId after = kNoRow;
  while ((after = environment.plates->VisitRowsAfter(after, kRowsReadAtOnce, take)) != kNoRow) {
  }
  if (!environment.plateScore) return rows;
  std::vector<RowId> ordered;
  ordered.reserve(rows.size());
  for (std::uint32_t at : HighestFirst(scores)) ordered.push_back(rows[at]);
  return ordered;
}

void CheckRun::Drive() {
  ListModel& plates = *env_.plates;
  // Before any worker of this run exists: every row unanswered, no colours
  // (unless the run continues an earlier one).
  if (!AsksOnlySomeRows(env_)) {
    plates.SetAllValues(kNoAnswer);
    plates.ClearCellColours();
  }
  // Rows are taken by id, so a row deleted meanwhile is skipped, not confused
  // with the row that moved into its place.
  const std::vector<RowId> rows = RowsToAsk(env_);
  std::size_t next = 0;
  while (next < rows.size()) {
    WaitWhile([this] { return active_ >= kMostWorkers || SlowingDown(); }, true);
    std::string pause;
    {
      std::lock_guard lock(CheckLock());
      pause = pauseAnswer_;
    }
    if (!pause.empty()) {
      AskWhetherToGoOn(pause);  // the row is handed out once a slot is free
      continue;
    }
    if (!running_) break;
    StartWorker(rows[next++]);
  }
  WaitWhile([this] { return active_ > 0; }, false);
  if (FoundEnough()) {
    // The rows in flight when enough were found still finish (each within
    // the HTTP time limits), so the run's totals count their answers.
    std::unique_lock lock(CheckLock());
    changed_.wait(lock, [this] { return active_ <= 0; });
  }
  if (FoundEnough() && env_.log) env_.log(CheckFoundEnoughLine(env_.stopAfterAvailable));
  std::lock_guard lock(CheckLock());
  stoppedEarly_ = !running_;
  ShowProgress(true);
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
  // Under the rows lock, like the switch to a new run: a write either lands
  // before the new run begins (whose reset then clears it) or is dropped.
  std::lock_guard lock(state_->rowsLock_);
  if (!IsNewest()) return false;
  write();
  return true;
}

void CheckRun::RecordOutcome(QueryOutcome outcome, const std::string& noteText) {
  std::lock_guard lock(CheckLock());
  switch (outcome) {
    case QueryOutcome::Available:
      ++available_;
      if (IsNewest() && env_.showAvailable) env_.showAvailable(available_);
      if (env_.stopAfterAvailable > 0 && available_ == env_.stopAfterAvailable && running_) {
        foundEnough_ = true;
        running_ = false;
        changed_.notify_all();
      }
      break;
    case QueryOutcome::Taken: ++taken_; break;
    case QueryOutcome::Failed:
    case QueryOutcome::Other: ++failed_; break;
  }
  const std::string repeated = watch_.Record(outcome, noteText);
  if (!repeated.empty() && env_.confirmContinue && pauseAnswer_.empty()) {
    pauseAnswer_ = repeated;
    changed_.notify_all();
  }
}

void CheckRun::QueryOnePlate(RowId row) {
  FinishRowOnExit finish([this] { FinishRow(); });
  try {
    ListModel& plates = *env_.plates;
    std::optional<ListRow> current;
    WriteIfNewest([&] {
      if (ColourPlateCell(plates, row, kGrey)) current = plates.Row(row);
    });
    // Gone (deleted meanwhile, even right after it turned grey), or a newer
    // run owns the rows: nothing to ask.
    if (!current) return;
    const std::string plate = current->texts[kPlateNumberColumn];
    if (env_.isOverdue && env_.isOverdue(plate)) {
      {
        std::lock_guard lock(CheckLock());
        ++overdue_;
      }
      WriteIfNewest([&] { ColourPlateCell(plates, row, kBlue); });
      KeepAnswerTime(row);
      return;
    }
    const QueryAccount account = env_.account ? env_.account() : QueryAccount{};
    const int line = env_.lineIndex ? env_.lineIndex() : -1;
    const QueryReply reply = Ask(QueryRequestText(plate, account, line));
    // Only a 200 answer is the service's text; another status (an error
    // page, a proxy's page) is named by its number.
    const bool serviceText = reply.status == 200 || reply.status == 0;
    const std::string answer = serviceText ? AnswerText(reply.body) : HttpStatusNote(reply.status);
    const QueryOutcome outcome = serviceText ? ClassifyAnswer(answer) : QueryOutcome::Other;
    switch (outcome) {
      case QueryOutcome::Failed: {
        const std::string note = FailureNote(reply);
        RecordOutcome(outcome, note);
        WriteIfNewest([&] { plates.SetText(row, kNoteColumn, note); });
        break;
      }
      case QueryOutcome::Available:
        RecordOutcome(outcome, answer);
        WriteIfNewest([&] {
          ColourPlateCell(plates, row, kGreen);
          plates.SetValue(row, kAvailable);
        });
        break;
      case QueryOutcome::Taken:
        RecordOutcome(outcome, answer);
        WriteIfNewest([&] {
          ColourPlateCell(plates, row, kRed);
          plates.SetValue(row, kTaken);
        });
        break;
      case QueryOutcome::Other:
        RecordOutcome(outcome, answer);
        WriteIfNewest([&] { plates.SetText(row, kNoteColumn, answer); });
        break;
    }
    KeepAnswerTime(row);
  } catch (...) {
    // A failure of one row never reaches the driver; the row keeps NoAnswer.
  }
}

std::shared_ptr<CheckRun> CheckRunState::BeginRun(CheckRunEnvironment environment) {
  // Counting needs no order: the driver orders the rows on its own thread.
  CheckRunEnvironment counting = environment;
  counting.plateScore = nullptr;
  const int rowCount = static_cast<int>(AsksOnlySomeRows(environment) ? RowsToAsk(counting).size()
                                                                          : environment.plates->RowCount());
  std::lock_guard rows(rowsLock_);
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
