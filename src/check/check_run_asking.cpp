// The part of a check run that deals with a real service's manners: a
// dropped answer asked once more on a new connection, and a service that asks
// the run to slow down (HTTP 429 or 503) asked again once it is ready. Each
// try happens inside the row's worker, so it counts within the run's two
// requests in flight.

#include <algorithm>
#include <memory>

#include "check/check_lock.h"
#include "check/check_run.h"
#include "check/check_summary.h"
#include "check/slow_down.h"
#include "text/local_time_count.h"

namespace vk {

namespace {

// A bound on each sleep of a waiting worker, so a stop is noticed at once
// (Stop wakes it) and the end of the wait within this.
constexpr std::int64_t kLongestSleepMs = 200;

}  // namespace

QueryReply CheckRun::Ask(const std::string& form) {
  int drops = 0;
  int slowDowns = 0;
  bool newConnection = false;
  // Set while this row is counted in askingAgain_ (from a slow-down answer
  // to its next reply); let go however the asking ends, a throw included.
  std::shared_ptr<void> askingAgain;
  auto doneAskingAgain = [this] {
    std::lock_guard lock(CheckLock());
    --askingAgain_;
    changed_.notify_all();
  };
  for (;;) {
    std::uint64_t slowDownsBefore = 0;
    {
      // A plate handed out just before the service asked the run to slow
      // down goes out once the wait is over, as the plate told to wait does.
      std::unique_lock lock(CheckLock());
      WaitOutPause(lock);
      slowDownsBefore = slowDownAnswers_;
    }
    QueryReply reply = !env_.query ? QueryReply()
                       : newConnection && env_.queryOnNewConnection ? env_.queryOnNewConnection(form)
                                                                    : env_.query(form);
    // A row told to wait stays counted while it is told to wait again, so
    // the driver never slips a new row in between two such answers.
    if (!IsSlowDownStatus(reply.status)) askingAgain.reset();
    if (reply.dropped && drops < env_.droppedRetries) {
      ++drops;
      newConnection = true;
      continue;
    }
    if (!IsSlowDownStatus(reply.status)) {
      // A 200 answer ends the run's slow-down answers in a row, unless such
      // an answer came while it was on its way (it was sent before the
      // service asked the run to slow down, and says nothing about now).
      if (reply.status == 200) {
        std::lock_guard lock(CheckLock());
        if (slowDownAnswers_ == slowDownsBefore) slowDownsInARow_ = 0;
      }
      return reply;
    }
    if (++slowDowns >= SlowDown::kMostAnswersPerPlate) return reply;
    int inARow = 0;
    {
      std::lock_guard lock(CheckLock());
      ++slowDownAnswers_;
      inARow = ++slowDownsInARow_;
      if (askingAgain.use_count() == 0) ++askingAgain_;
    }
    // (It holds no pointer: what it holds is its deleter, hence use_count.)
    if (askingAgain.use_count() == 0)
      askingAgain = std::shared_ptr<void>(nullptr, [doneAskingAgain](void*) { doneAskingAgain(); });
    if (!WaitOutSlowDown(reply.status, SlowDownWaitSeconds(inARow, reply.retryAfterSeconds))) return reply;
    newConnection = false;
  }
}

bool CheckRun::SlowingDown() const { return askingAgain_ > 0 || NowMs() < slowDownUntilMs_; }

bool CheckRun::WaitOutSlowDown(int status, std::int64_t seconds) {
  bool newPause = false;
  {
    std::lock_guard lock(CheckLock());
    const std::int64_t now = NowMs();
    // A slow-down answer while the run already waits makes the wait longer
    // (when it asks for more) but is the same pause: the log tells it once.
    newPause = now >= slowDownUntilMs_;
    slowDownUntilMs_ = std::max(slowDownUntilMs_, now + seconds * 1000);
    ShowProgress(true);
  }
  // The log's lock is not taken under the check lock. A wait of 0 seconds
  // (Retry-After: 0) is no pause worth a line.
  if (newPause && seconds > 0 && env_.log) env_.log(CheckSlowDownLine(status, seconds));
  std::unique_lock lock(CheckLock());
  WaitOutPause(lock);
  changed_.notify_all();  // the driver may hand out rows again
  return running_;
}

void CheckRun::WaitOutPause(std::unique_lock<std::mutex>& lock) {
  for (std::int64_t left = slowDownUntilMs_ - NowMs(); running_ && left > 0; left = slowDownUntilMs_ - NowMs())
    changed_.wait_for(lock, std::chrono::milliseconds(std::min(left, kLongestSleepMs)));
}

void CheckRun::KeepAnswerTime(RowId row) {
  if (!env_.localNow) return;
  const std::int64_t time = LocalTimeCount(env_.localNow());
  WriteIfNewest([&] { env_.plates->SetAnswerTime(row, time); });
}

}  // namespace vk
