/*
 * Turns timed counts of finished rows into a speed and a remaining time, and those into GBK label
 * text. Each measurement compares the count now with the oldest sample still kept, so old samples
 * must be dropped for the rate to follow recent speed. The meter takes no lock itself; its caller
 * must keep calls from overlapping.
 */
#include "check/check_progress.h"

#include <cmath>

#include "text/encoding.h"

namespace vk {

CheckProgressMeter::CheckProgressMeter(std::int64_t startMs, int total) : startMs_(startMs), total_(total) {
  samples_.push_back({startMs, 0});
}

CheckProgress CheckProgressMeter::Measure(std::int64_t nowMs, int done) {
  lastGivenMs_ = nowMs;
  // A reading earlier than the newest sample is not stored, which keeps the samples in time order.
  if (samples_.empty() || nowMs >= samples_.back().ms) samples_.push_back({nowMs, done});
  // Keep one sample at or before the window's start as the rate's base.
  while (samples_.size() > 2 && samples_[1].ms <= nowMs - kRateWindowMs) samples_.pop_front();
  CheckProgress progress{done, total_};
  const int left = total_ - done;
  // Set before the span test, so a finished run shows zero even without a rate.
  if (left <= 0) progress.secondsLeft = 0;
  const Sample& base = samples_.front();
  const std::int64_t span = nowMs - base.ms;
  if (span < kShortestSpanMs) return progress;
  // 30 rows over 15,000 ms give 120 a minute; 60 rows left then take 30 seconds.
  progress.platesPerMinute = static_cast<double>(done - base.done) * 60'000.0 / static_cast<double>(span);
  // With no rows finished in the span the rate is 0, and dividing by it is avoided.
  if (left > 0 && progress.platesPerMinute > 0)
    progress.secondsLeft = std::llround(static_cast<double>(left) * 60.0 / progress.platesPerMinute);
  return progress;
}

void CheckProgressMeter::LeaveOut(std::int64_t ms) {
  if (ms <= 0) return;
  // The history moves forward by the stretch: the rate's span no longer holds it.
  for (Sample& sample : samples_) sample.ms += ms;
}

std::optional<CheckProgress> CheckProgressMeter::MeasureIfDue(std::int64_t nowMs, int done) {
  // Measure sets lastGivenMs_, so a forced measurement also postpones the next due one.
  if (lastGivenMs_ && nowMs - *lastGivenMs_ < kShowEveryMs) return std::nullopt;
  return Measure(nowMs, done);
}

std::string DurationText(long long seconds) {
  if (seconds < 0) seconds = 0;
  // 3725 seconds split into 1, 2 and 5.
  const long long hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
  auto twoDigits = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (hours > 0) return std::to_string(hours) + Gbk("小时") + twoDigits(minutes) + Gbk("分") + twoDigits(rest) + Gbk("秒");
  if (minutes > 0) return std::to_string(minutes) + Gbk("分") + twoDigits(rest) + Gbk("秒");
  return std::to_string(rest) + Gbk("秒");
}

std::string CheckRateText(const CheckProgress& progress) {
  if (progress.slowDownSecondsLeft >= 0)
    return Gbk("查询服务要求稍候：") + std::to_string(progress.slowDownSecondsLeft) + Gbk("秒");
  const std::string rate =
      progress.platesPerMinute >= 0 ? std::to_string(std::llround(progress.platesPerMinute)) + Gbk("个/分钟") : Gbk("计算中");
  const std::string left = progress.secondsLeft >= 0 ? DurationText(progress.secondsLeft) : Gbk("计算中");
  return Gbk("速度：") + rate + Gbk("　剩余时间：") + left;
}

}  // namespace vk
