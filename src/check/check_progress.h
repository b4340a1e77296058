#pragma once
// How far a check run has got, how fast it goes and how long it has left,
// from a steady clock the caller reads (milliseconds), so tests set the time.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vk {

struct CheckProgress {
  int done = 0;   // rows finished
  int total = 0;  // rows of the run
  double platesPerMinute = -1;  // -1 while not yet known
  long long secondsLeft = -1;  // -1 while not yet known
  // While the service has asked the run to slow down: the seconds until it
  // asks again; -1 otherwise.
  long long slowDownSecondsLeft = -1;
};

// Measures a run's speed over its last minute, so a pause or a slower
// service shows within a minute instead of being averaged away over hours.
class CheckProgressMeter {
 public:
  // Shown at most this often (and the driver ticks several times a second,
  // so a running check is shown at least once a second).
  static constexpr std::int64_t kShowEveryMs = 500;
  static constexpr std::int64_t kRateWindowMs = 60'000;
  // A rate needs at least this much time behind it.
  static constexpr std::int64_t kShortestSpanMs = 1'000;

  CheckProgressMeter(std::int64_t startMs, int total);

  // The progress with done rows at nowMs.
  CheckProgress Measure(std::int64_t nowMs, int done);
  // The same, but only when kShowEveryMs have passed since the last one measured.
  std::optional<CheckProgress> MeasureIfDue(std::int64_t nowMs, int done);

  std::int64_t StartMs() const { return startMs_; }

  // A stretch in which no row was handed out because a question waited for
  // the user: left out of the rate, as if the run had not been there.
  void LeaveOut(std::int64_t ms);

 private:
  struct Sample {
    std::int64_t ms;
    int done;
  };
  const std::int64_t startMs_;
  const int total_;
  std::deque<Sample> samples_;  // oldest first; the first one is at most one window old
  std::optional<std::int64_t> lastGivenMs_;
};

// "1小时02分05秒", "2分05秒", "5秒" (GBK); negative counts as 0.
std::string DurationText(long long seconds);

// "速度：120个/分钟　剩余时间：1小时02分05秒" (GBK), "计算中" where a value is not yet known;
// "查询服务要求稍候：N秒" while the service has asked the run to slow down.
std::string CheckRateText(const CheckProgress& progress);

}  // namespace vk
