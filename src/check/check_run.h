#pragma once
// A check run: every row of the plate list asked of the query service, at
// most two at a time, strictly top to bottom.
//
// One CheckRun object per press of "开始查询", so a run keeps its own
// counters: the workers of a stopped run that finish after the next run has
// begun change only their own run's counts, and only the newest run of a
// CheckRunState shows on the labels. Counters and the label texts that show
// them change together under CheckLock(), which is never held across a
// request. The driver sleeps on a condition variable that every finishing
// worker and a stop signal, so a freed slot is refilled at once.
//
// A run pauses handing out rows when its answers say the query service is set
// up wrong (see AnswerWatch) and asks whether to go on, and while the service
// has asked it to slow down (see SlowDown).
//
// Lock order: CheckRunState's rows lock, then the plate list's own lock (a
// run's writes to rows), or the rows lock, then CheckLock() (the switch to a
// new run). CheckLock() comes last: nothing else is taken while it is held,
// the list's lock included, and the callbacks it is held for (the labels, the
// progress) only hand their texts on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/answer_watch.h"
#include "check/check_progress.h"
#include "check/check_summary.h"
#include "check/query_request.h"
#include "lists/list_model.h"
#include "text/local_time.h"

namespace vk {

// Everything a run uses, given by the front end (window, command line, tests).
struct CheckRunEnvironment {
  std::shared_ptr<ListModel> plates;  // the plate list (超级列表框3 layout)
  // Posts the form text to the query service; the answer body, empty on
  // failure (a bare body converts to a reply without a note).
  std::function<QueryReply(const std::string& form)> query;
  // True for a plate the overdue store holds: it turns blue and is not asked.
  // Unset: nothing is overdue.
  std::function<bool(const std::string& plate)> isOverdue;
  // Posts the form on a connection of its own, for the second try of an
  // answer that was dropped (the kept-alive connection may have been the
  // reason). Unset: query.
  std::function<QueryReply(const std::string& form)> queryOnNewConnection;
  // How many more times a plate is asked when its answer was dropped (the
  // connection closed without one, or the no-data time-out); 0: never.
  int droppedRetries = 1;
  // The local time, kept with each row's result. Unset: no time is kept.
  std::function<LocalTime()> localNow;
  // Read for every request, so a change during a run counts from then on.
  std::function<QueryAccount()> account;
  std::function<int()> lineIndex;  // selected index of the line box, -1 when none
  // Show the counters; called with CheckLock() held, only for the newest run.
  std::function<void(int remaining)> showRemaining;
  std::function<void(int available)> showAvailable;
  // Shows how far the run is (at the start, at most every
  // CheckProgressMeter::kShowEveryMs while the driver runs, and at its end);
  // like the counters, under CheckLock() and only for the newest run.
  std::function<void(const CheckProgress& progress)> showProgress;
  // Milliseconds of a steady clock, for the rate and the time used. Unset:
  // std::chrono::steady_clock.
  std::function<std::int64_t()> clockMs;
  // The run's own lines for the log (GBK): a pause and the answer to it.
  std::function<void(const std::string& line)> log;
  // Asked on the driver's thread when the answers say the service is set up
  // wrong, with the answer text that repeats (GBK); true: go on, false: stop.
  // Unset: the run never pauses.
  std::function<bool(const std::string& answer)> confirmContinue;
  // How a worker thread is started; true when it runs. Unset: a detached std::thread.
  std::function<bool(std::function<void()> body)> startThread;
  // Continue where an earlier run stopped: nothing is reset, and only the rows
  // without a result (neither available, taken nor overdue) are asked, in
  // list order; the counters count those rows.
  bool onlyUnanswered = false;
  // Best first: set, the rows are asked highest score first (equal scores in
  // list order); unset, in list order.
  std::function<int(std::string_view plate)> plateScore;
  // The run stops handing out rows once this many rows were answered "ok"
  // (rows in flight still finish); 0: never.
  int stopAfterAvailable = 0;
  // 重查失败: as onlyUnanswered, but only the rows whose result is 失败.
  bool onlyFailed = false;
};

// The rows a run with environment asks, in the order it asks them.
std::vector<RowId> RowsToAsk(const CheckRunEnvironment& environment);

// True when the run asks only some rows (continuing, or 重查失败) and resets nothing.
inline bool AsksOnlySomeRows(const CheckRunEnvironment& environment) {
  return environment.onlyUnanswered || environment.onlyFailed;
}

class CheckRunState;

class CheckRun : public std::enable_shared_from_this<CheckRun> {
 public:
  static constexpr int kMostWorkers = 2;

  CheckRun(std::shared_ptr<CheckRunState> state, std::uint64_t serial, CheckRunEnvironment environment);
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // RunCheckDriver: resets every row's status to NoAnswer, clears the
  // colours, then hands the rows to workers in list order (with
  // onlyUnanswered: no reset, and only the rows without a result). Returns when
  // every worker it started has finished, or at once after Stop (workers in
  // flight then finish on their own).
  void Drive();

  // StopCheckRun's part: no further row is handed out.
  void Stop();

  // QueryOnePlate for the row with this id; the body of each worker.
  void QueryOnePlate(RowId row);

  bool IsRunning() const { return running_.load(); }
  // The run stopped because it had found stopAfterAvailable available rows.
  bool FoundEnough() const;
  // Counters of this run, read under the check lock.
  int Remaining() const;
  int Available() const;
  int ActiveWorkers() const;
  // The counts for the log's stop and end lines.
  CheckTally Tally() const;
  // Waits (bounded) until no worker of this run is busy; true when none is.
  bool WaitUntilIdle(std::chrono::milliseconds bound) const;

 private:
  friend class CheckRunState;
  void Begin(int rowCount);      // under the check lock
  bool IsNewest() const;         // under the check lock
  std::int64_t NowMs() const;
  void StartWorker(RowId row);
  // Until !busy() or stopped (or, with untilPause, a pause is due); shows the
  // progress as it waits.
  void WaitWhile(const std::function<bool()>& busy, bool untilPause);
  void ShowProgress(bool evenIfNotDue);  // under the check lock
  // A pause that is due: logs it and asks the user; stops the run unless told to go on.
  void AskWhetherToGoOn(const std::string& answer);
  // Counts one answered row and watches for a misconfigured service.
  void RecordOutcome(QueryOutcome outcome, const std::string& noteText);
  void FinishRow();              // step 9: exactly once per started row
  // The reply to the form, asked again where the service or the connection
  // calls for it: once more on a new connection after a dropped answer, and
  // later after a slow-down answer (check_run_asking.cpp).
  QueryReply Ask(const std::string& form);
  // Holds the run (no new rows) and this worker until the service's wait has
  // passed; false when the run stopped meanwhile.
  bool WaitOutSlowDown(int status, std::int64_t seconds);
  // Waits, under the check lock held by lock, until the service's wait is
  // over or the run stops.
  void WaitOutPause(std::unique_lock<std::mutex>& lock);
  // The service's wait has not passed, or rows told to wait are being asked
  // again; under the check lock.
  bool SlowingDown() const;
  void KeepAnswerTime(RowId row);
  // Runs write (a row's colour, value or note) only while this run is the
  // newest; a stopped run's late answer never lands on the next run's rows.
  bool WriteIfNewest(const std::function<void()>& write);

  const std::shared_ptr<CheckRunState> state_;
  const std::uint64_t serial_;
  const CheckRunEnvironment env_;
  std::atomic<bool> running_{false};
  // Under CheckLock().
  int total_ = 0;
  int remaining_ = 0;
  int available_ = 0;
  int taken_ = 0;
  int overdue_ = 0;
  int failed_ = 0;
  int active_ = 0;
  bool stoppedEarly_ = false;
  bool foundEnough_ = false;  // stopped by stopAfterAvailable
  std::optional<CheckProgressMeter> meter_;
  AnswerWatch watch_;
  std::string pauseAnswer_;  // a pause is due; the answer that repeats
  std::int64_t slowDownUntilMs_ = 0;  // no row is handed out before this (NowMs)
  // Rows told to wait that have not had their next answer yet: no new row
  // goes out until they have, so a service that takes one request at a time
  // answers them instead of refusing them again.
  int askingAgain_ = 0;
  int slowDownsInARow_ = 0;           // slow-down answers since the last answer with status 200
  std::uint64_t slowDownAnswers_ = 0;  // slow-down answers of the run so far
  mutable std::condition_variable changed_;
};

// The program's check runs: which one is the newest, the one the labels show
// and "停止查询" stops.
class CheckRunState : public std::enable_shared_from_this<CheckRunState> {
 public:
  // StartCheckRun's counting: a new run with remainingCount = the plate
  // list's row count (with onlyUnanswered: its rows without a result) and
  // availableCount = 0, both shown, running. The run
  // it replaces keeps its own counters and no longer shows.
  std::shared_ptr<CheckRun> BeginRun(CheckRunEnvironment environment);
  // Stops the newest run (if any).
  void StopNewestRun();
  std::shared_ptr<CheckRun> NewestRun() const;

 private:
  friend class CheckRun;
  // Under CheckLock(). Weak: a finished run is not kept for its label.
  std::weak_ptr<CheckRun> newest_;
  // Changed under both rowsLock_ and CheckLock(), so either one is enough to read it.
  std::uint64_t serial_ = 0;
  // Held by a run while it writes to the plate list's rows, and by the switch
  // to a new run: a stopped run's late write lands before the switch (and
  // the new run's reset clears it) or is dropped. Comes before the list's
  // lock and before CheckLock().
  std::mutex rowsLock_;
};

}  // namespace vk
