// What a long check shows and tells: its rate and time left over the last
// minute, the texts of both, the rule that pauses a run on a service that
// answers everything the same useless way, and the log's lines of a run.

#include <gtest/gtest.h>

#include "check/answer_watch.h"
#include "check/check_progress.h"
#include "check/check_summary.h"
#include "text/encoding.h"

namespace vk {
namespace {

struct Sample {
  std::int64_t ms;
  int done;
};

TEST(CheckProgressMeter, RateAndTimeLeftFollowTheLastMinute) {
  struct Case {
    const char* what;
    std::vector<Sample> samples;  // measured in order; the last one is checked
    double perMinute;
    long long secondsLeft;
  };
  // Runs of 1000 rows started at 10 s.
  const Case cases[] = {
      {"nothing known in the first second", {{10'500, 5}}, -1, -1},
      {"120 a minute from the start", {{40'000, 60}}, 120, 470},
      {"the first minute falls out of the window", {{70'000, 600}, {130'000, 660}}, 60, 340},
      {"a stall shows within a minute", {{70'000, 600}, {100'000, 600}, {131'000, 600}}, 0, -1},
      {"every row done", {{70'000, 1000}}, 1000, 0},
  };
  for (const Case& c : cases) {
    CheckProgressMeter meter(10'000, 1000);
    CheckProgress progress;
    for (const Sample& s : c.samples) progress = meter.Measure(s.ms, s.done);
    EXPECT_EQ(progress.done, c.samples.back().done) << c.what;
    EXPECT_EQ(progress.total, 1000) << c.what;
    EXPECT_NEAR(progress.platesPerMinute, c.perMinute, 0.01) << c.what;
    EXPECT_EQ(progress.secondsLeft, c.secondsLeft) << c.what;
  }
}

// A question box open for 20 s in the middle of a run at 120 a minute: the
// rate stays 120, as if the run had not been there meanwhile.
TEST(CheckProgressMeter, TheTimeAQuestionWasOpenIsLeftOutOfTheRate) {
  CheckProgressMeter meter(10'000, 1000);
  meter.Measure(40'000, 60);  // asked at 40 s, answered at 60 s
  meter.LeaveOut(20'000);
  const CheckProgress progress = meter.Measure(75'000, 90);
  EXPECT_NEAR(progress.platesPerMinute, 120, 0.01);
  EXPECT_EQ(progress.secondsLeft, 455);
}

TEST(CheckProgressMeter, IsDueAtMostTwiceASecond) {
  CheckProgressMeter meter(0, 10);
  std::vector<std::int64_t> given;
  for (std::int64_t ms = 0; ms <= 2000; ms += 100)
    if (meter.MeasureIfDue(ms, 0)) given.push_back(ms);
  EXPECT_EQ(given, (std::vector<std::int64_t>{0, 500, 1000, 1500, 2000}));
}

TEST(CheckProgressTexts, DurationsAndTheRateLine) {
  const std::pair<long long, const char*> durations[] = {
      {-3, "0秒"}, {5, "5秒"}, {65, "1分05秒"}, {3600, "1小时00分00秒"}, {37 * 3600 + 2 * 60 + 9, "37小时02分09秒"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(DurationText(seconds), Gbk(text)) << seconds;
  EXPECT_EQ(CheckRateText({3, 100, -1, -1}), Gbk("速度：计算中　剩余时间：计算中"));
  EXPECT_EQ(CheckRateText({3, 100, 0, -1}), Gbk("速度：0个/分钟　剩余时间：计算中"));
  EXPECT_EQ(CheckRateText({500, 2'000'000, 119.6, 1'002'759}), Gbk("速度：120个/分钟　剩余时间：278小时32分39秒"));
}

TEST(AnswerWatch, SpeaksOnFiveAnswersInARowThatAreFailuresOrTheSameText) {
  const std::string bad = Gbk("Token错误"), other = Gbk("系统维护"), fail = Gbk("Err.失败");
  struct Answer {
    QueryOutcome outcome;
    std::string text;
  };
  const Answer ok{QueryOutcome::Available, "ok"}, taken{QueryOutcome::Taken, Gbk("已占用")},
      token{QueryOutcome::Other, bad}, upkeep{QueryOutcome::Other, other}, failed{QueryOutcome::Failed, fail};
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    int speaksAt;  // 1-based answer the watch names its text at; 0: never
    std::string named;
  };
  const Case cases[] = {
      {"the first five the same text", {token, token, token, token, token}, 5, bad},
      {"five failures later in the run", {ok, taken, failed, failed, failed, failed, failed}, 7, fail},
      {"failures mixed into the same text", {failed, token, failed, token, token}, 5, bad},
      {"an ok breaks the streak", {token, token, token, token, ok, token, token, token, token}, 0, {}},
      {"a taken plate breaks it too", {token, token, taken, token, token, token, token}, 0, {}},
      {"two texts are no misconfiguration", {token, upkeep, token, upkeep, token, upkeep}, 0, {}},
      {"a new text starts its own streak with the failures before it",
       {token, token, token, failed, upkeep, upkeep, upkeep, upkeep}, 8, other},
  };
  for (const Case& c : cases) {
    AnswerWatch watch;
    int spokeAt = 0;
    std::string named;
    for (std::size_t i = 0; i < c.answers.size() && spokeAt == 0; ++i) {
      named = watch.Record(c.answers[i].outcome, c.answers[i].text);
      if (!named.empty()) spokeAt = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(spokeAt, c.speaksAt) << c.what;
    EXPECT_EQ(named, c.named) << c.what;
  }
}

TEST(AnswerWatch, CountsAfreshOnceItHasSpokenOrIsRestarted) {
  const std::string bad = Gbk("Token错误");
  AnswerWatch watch;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(watch.Record(QueryOutcome::Other, bad), "");
  EXPECT_EQ(watch.Record(QueryOutcome::Other, bad), bad);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(watch.Record(QueryOutcome::Other, bad), "") << "five more are needed";
  watch.Restart();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(watch.Record(QueryOutcome::Other, bad), "");
  EXPECT_EQ(watch.Record(QueryOutcome::Other, bad), bad);
}

TEST(CheckSummary, TheLogLinesOfARun) {
  EXPECT_EQ(CheckStartLine(1234567, 2, "https://query.example.com:8443/check?x=1"),
            Gbk("开始查询：1234567个号牌，线路3，查询服务 query.example.com:8443"));
  EXPECT_EQ(CheckStartLine(5, -1, "http://127.0.0.1:8080/query"), Gbk("开始查询：5个号牌，线路0，查询服务 127.0.0.1:8080"));
  CheckTally tally;
  tally.total = 100;
  tally.remaining = 58;
  tally.available = 20;
  tally.taken = 15;
  tally.overdue = 3;
  tally.failed = 4;
  tally.elapsedMs = 125'900;
  EXPECT_EQ(CheckStopLine(tally), Gbk("已停止：已查询42个，剩余58个"));
  EXPECT_EQ(CheckEndLine(tally), Gbk("查询结束：可用20，占用15，逾期3，失败4，用时2分05秒"));
  // What stays on the rate line once the run is over.
  EXPECT_EQ(CheckOutcomeText(tally), CheckEndLine(tally));
  tally.stopped = true;
  EXPECT_EQ(CheckOutcomeText(tally), Gbk("已停止：已查询42个，剩余58个，可用20，占用15，逾期3，失败4，用时2分05秒"));
  EXPECT_NE(CheckPauseLine(Gbk("Token错误")).find(Gbk("“Token错误”")), std::string::npos);
  EXPECT_NE(CheckPauseQuestion(Gbk("Token错误")).find(Gbk("继续查询，还是停止？")), std::string::npos);
}

}  // namespace
}  // namespace vk
