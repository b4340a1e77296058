/*
 * Builds the GBK texts that tell how a check run starts, pauses and ends, each returned without a
 * line end of its own. Totals is the shared tail of the end line and of a stopped run's outcome
 * text, so both show the same counts in the same order. Chinese literals go through Gbk before
 * they are joined, while numbers are plain ASCII digits and need no conversion.
 */
#include "check/check_summary.h"

#include "check/answer_watch.h"
#include "check/check_progress.h"
#include "text/encoding.h"
#include "web/url_utils.h"

namespace vk {

namespace {

std::string Count(int n) { return std::to_string(n); }

// "可用A，占用T，逾期O，失败F，用时…".
std::string Totals(const CheckTally& tally) {
  // The whole-number division drops a part second: 59,999 ms is shown as 59 seconds.
  return Gbk("可用") + Count(tally.available) + Gbk("，占用") + Count(tally.taken) + Gbk("，逾期") +
         Count(tally.overdue) + Gbk("，失败") + Count(tally.failed) + Gbk("，用时") +
         DurationText(tally.elapsedMs / 1000);
}

}  // namespace

std::string CheckStartLine(int plates, int lineIndex, const std::string& serviceUrl) {
  return Gbk("开始查询：") + Count(plates) + Gbk("个号牌，线路") + Count(lineIndex + 1) + Gbk("，查询服务 ") +
         UrlHost(serviceUrl, true);
}

std::string CheckStartLine(int plates, int lineIndex, const std::string& serviceUrl, bool scoreOrder) {
  return CheckStartLine(plates, lineIndex, serviceUrl) + Gbk("，查询顺序：") +
         Gbk(scoreOrder ? "评分从高到低" : "列表顺序");
}

std::string CheckFoundEnoughLine(int available) {
  return Gbk("已找到") + Count(available) + Gbk("个可用号牌，查询停止");
}

std::string CheckStopLine(const CheckTally& tally) {
  // With a total of 10 and 4 remaining this says 6 asked and 4 left.
  return Gbk("已停止：已查询") + Count(tally.Done()) + Gbk("个，剩余") + Count(tally.remaining) + Gbk("个");
}

std::string CheckEndLine(const CheckTally& tally) { return Gbk("查询结束：") + Totals(tally); }

std::string CheckOutcomeText(const CheckTally& tally) {
  return tally.stopped ? CheckStopLine(tally) + Gbk("，") + Totals(tally) : CheckEndLine(tally);
}

std::string CheckPauseLine(const std::string& answer) {
  return Gbk("查询暂停：连续") + Count(AnswerWatch::kAnswersInARow) + Gbk("个号牌的回答都是“") + answer +
         Gbk("”，查询服务的地址、账号或访问令牌可能有误");
}

std::string CheckPauseQuestion(const std::string& answer) {
  return Gbk("查询服务连续") + Count(AnswerWatch::kAnswersInARow) + Gbk("次回答“") + answer +
         Gbk("”，查询服务的地址、账号或访问令牌可能有误。\r\n\r\n继续查询，还是停止？");
}

std::string CheckResumeLine() { return Gbk("继续查询"); }

std::string CheckFailedAgainLine(int plates) {
  return Gbk("重查失败：") + Count(plates) + Gbk("个结果为失败的号牌，结果在原处更新");
}

std::string CheckSlowDownLine(int status, long long seconds) {
  return Gbk("查询服务要求稍候：") + std::to_string(seconds) + Gbk("秒（HTTP ") + Count(status) +
         Gbk("），这期间不发出新的查询，之后再查询这个号牌");
}

}  // namespace vk
