#pragma once
// What a check run tells the log (GBK lines, the log adds the time): its
// start, a pause, a stop and its end with the totals. The window and the
// command line use the same lines.

#include <string>

namespace vk {

// A run's counts as they stand.
struct CheckTally {
  int total = 0;      // rows of the run
  int remaining = 0;  // rows not yet finished (never started, or in flight)
  int available = 0;  // "ok"
  int taken = 0;      // "已占用"
  int overdue = 0;    // held by the overdue list, not asked
  int failed = 0;     // no answer, or any other text
  bool stopped = false;     // "停止查询" (or a pause answered 停止) ended it early
  long long elapsedMs = 0;  // from the start to now, or to the driver's end
  int Done() const { return total - remaining; }
};

// "开始查询：N个号牌，线路L，查询服务 HOST"; L from 1, HOST with its port.
std::string CheckStartLine(int plates, int lineIndex, const std::string& serviceUrl);

// The start line of a run that asks best first: the order named after it,
// "开始查询：N个号牌，线路L，查询服务 HOST，查询顺序：评分从高到低".
std::string CheckStartLine(int plates, int lineIndex, const std::string& serviceUrl, bool scoreOrder);

// A run that found what it was told to find: "已找到N个可用号牌，查询停止".
std::string CheckFoundEnoughLine(int available);

// "已停止：已查询X个，剩余Y个".
std::string CheckStopLine(const CheckTally& tally);

// "查询结束：可用A，占用T，逾期O，失败F，用时…".
std::string CheckEndLine(const CheckTally& tally);

// What stays on the rate line once a run has ended, in place of its rate and
// time left: the end line, or for a stopped run
// "已停止：已查询X个，剩余Y个，可用A，占用T，逾期O，失败F，用时…".
std::string CheckOutcomeText(const CheckTally& tally);

// A pause for a service that keeps giving the same useless answer: the log's
// line and the question to the user (继续 / 停止), both naming the answer.
std::string CheckPauseLine(const std::string& answer);
std::string CheckPauseQuestion(const std::string& answer);
// The log's line when the user chose to go on.
std::string CheckResumeLine();

// 重查失败's line before its start line: "重查失败：N个结果为失败的号牌，结果在原处更新".
std::string CheckFailedAgainLine(int plates);

// The log's line when the service answered status (429, 503) and the run
// waits seconds before it asks again: "查询服务要求稍候：N秒（HTTP 429），…".
std::string CheckSlowDownLine(int status, long long seconds);

}  // namespace vk
