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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "check/query_request.h"
#include "lists/list_model.h"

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
  // Read for every request, so a change during a run counts from then on.
  std::function<QueryAccount()> account;
  std::function<int()> lineIndex;  // selected index of the line box, -1 when none
  // Show the counters; called with CheckLock() held, only for the newest run.
  std::function<void(int remaining)> showRemaining;
  std::function<void(int available)> showAvailable;
  // How a worker thread is started; true when it runs. Unset: a detached std::thread.
  std::function<bool(std::function<void()> body)> startThread;
};

class CheckRunState;

class CheckRun : public std::enable_shared_from_this<CheckRun> {
 public:
  static constexpr int kMostWorkers = 2;

  CheckRun(std::shared_ptr<CheckRunState> state, std::uint64_t serial, CheckRunEnvironment environment);
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // RunCheckDriver: resets every row's status to NoAnswer, clears the
  // colours, then hands the rows to workers in list order. Returns when
  // every worker it started has finished, or at once after Stop (workers in
  // flight then finish on their own).
  void Drive();

  // StopCheckRun's part: no further row is handed out.
  void Stop();

  // QueryOnePlate for the row with this id; the body of each worker.
  void QueryOnePlate(RowId row);

  bool IsRunning() const { return running_.load(); }
  // Counters of this run, read under the check lock.
  int Remaining() const;
  int Available() const;
  int ActiveWorkers() const;
  // Waits (bounded) until no worker of this run is busy; true when none is.
  bool WaitUntilIdle(std::chrono::milliseconds bound) const;

 private:
  friend class CheckRunState;
  void Begin(int rowCount);      // under the check lock
  bool IsNewest() const;         // under the check lock
  void StartWorker(RowId row);
  void WaitWhile(const std::function<bool()>& busy);  // until !busy() or stopped
  void FinishRow();              // step 9: exactly once per started row
  // Runs write (a row's colour, value or note) only while this run is the
  // newest; a stopped run's late answer never lands on the next run's rows.
  bool WriteIfNewest(const std::function<void()>& write);

  const std::shared_ptr<CheckRunState> state_;
  const std::uint64_t serial_;
  const CheckRunEnvironment env_;
  std::atomic<bool> running_{false};
  // Under CheckLock().
  int remaining_ = 0;
  int available_ = 0;
  int active_ = 0;
  mutable std::condition_variable changed_;
};

// The program's check runs: which one is the newest, the one the labels show
// and "停止查询" stops.
class CheckRunState : public std::enable_shared_from_this<CheckRunState> {
 public:
  // StartCheckRun's counting: a new run with remainingCount = the plate
  // list's row count and availableCount = 0, both shown, running. The run
  // it replaces keeps its own counters and no longer shows.
  std::shared_ptr<CheckRun> BeginRun(CheckRunEnvironment environment);
  // Stops the newest run (if any).
  void StopNewestRun();
  std::shared_ptr<CheckRun> NewestRun() const;

 private:
  friend class CheckRun;
  // Under CheckLock(). Weak: a finished run is not kept for its label.
  std::weak_ptr<CheckRun> newest_;
  std::uint64_t serial_ = 0;
};

}  // namespace vk
