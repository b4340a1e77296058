// A check run against a service with a real service's manners, over real
// HTTP against the query stand-in: statuses other than 200, "slow down"
// answers (429, 503) with and without Retry-After, and dropped answers.

#include <gtest/gtest.h>

#include <algorithm>

#include "check/check_run.h"
#include "integration/http_check_run.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "lists/plate_result.h"
#include "text/encoding.h"
#include "web/url_utils.h"

namespace vk {
namespace {

using test::BackOf;
using test::HttpRun;
using test::ServiceProcess;
using test::Stats;

int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// The times (steady ms) the run asked plate, in order.
std::vector<std::int64_t> AskedAt(const HttpRun& run, const std::string& plateUtf8) {
  const std::string field = "hphm=" + UrlEncode(Gbk(plateUtf8), true, true) + "&";
  std::vector<std::int64_t> times;
  for (const auto& [ms, form] : run.told->requests)
    if (form.starts_with(field)) times.push_back(ms);
  return times;
}

TEST(CheckManners, AnAnswerWithAnotherStatusIsAFailureNamedByItsStatus) {
  // Six plates answered 503 every time (Retry-After 0, so no wait): each is
  // asked five times, then fails; five such rows in a row (they are the
  // first rows, and a row told to wait holds the run, so no other answer
  // comes between) pause the run, which names the status, never the page.
  std::vector<std::string> args = {"--query-status", "粤B10404=404", "--query-status", "粤B20200=200"};
  std::vector<std::string> busy;
  for (int i = 1; i <= 6; ++i) {
    busy.push_back("粤B3050" + std::to_string(i));
    args.insert(args.end(), {"--query-status", busy.back() + "=503/0"});
  }
  ServiceProcess service(args);
  ASSERT_TRUE(service.Started()) << service.Output();
  HttpRun run;
  run.Add(busy);
  run.Add({"粤B10404", "粤B20200"});
  run.Add({"粤B40001", "粤B40002", "粤B40003"});  // rows still to hand out when the pause comes
  run.Run(service.BaseUrl() + "/query", true);

  EXPECT_EQ(run.RowOf("粤B10404").texts[kNoteColumn], "HTTP 404");
  EXPECT_EQ(BackOf(run.RowOf("粤B10404")), kGrey);
  // A 200 answer is read as before, page and all.
  EXPECT_EQ(run.RowOf("粤B20200").texts[kNoteColumn],
            "<html><head><title>200</title></head><body>stand-in: HTTP 200</body></html>");
  for (const std::string& plate : busy) {
    SCOPED_TRACE(plate);
    EXPECT_EQ(run.RowOf(plate).texts[kNoteColumn], "HTTP 503");
    EXPECT_EQ(run.RowOf(plate).value, kNoAnswer);
    EXPECT_EQ(AskedAt(run, plate).size(), 5u);
  }
  ASSERT_EQ(run.told->pauses.size(), 1u);
  EXPECT_EQ(run.told->pauses[0], "HTTP 503");
  EXPECT_EQ(run.RowOf("粤B40003").value, kAvailable) << "the run went on after the pause";
  EXPECT_LE(Stats(service)["mostInFlight"].get<int>(), 2);
}

TEST(CheckManners, ASlowDownAnswerIsAskedAgainAfterTheWaitWhileNoNewPlateGoesOut) {
  const struct {
    const char* rule;       // the stand-in's answer to 粤B11111's first request(s)
    const char* logged[2];  // the log's pause lines, in order
    std::int64_t leastWaitMs;
  } cases[] = {
      {"429/1x1", {"查询服务要求稍候：1秒（HTTP 429）", nullptr}, 1000},  // Retry-After in seconds
      {"503/@3x1", {"秒（HTTP 503）", nullptr}, 1000},                    // an HTTP date, 2 to 3 s ahead
      {"503x2", {"查询服务要求稍候：1秒（HTTP 503）", "查询服务要求稍候：2秒（HTTP 503）"}, 3000},  // 1 s, then 2 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    ServiceProcess service({"--query-status", std::string("粤B11111=") + c.rule, "--query-answer", "粤B22222=已占用"});
    ASSERT_TRUE(service.Started()) << service.Output();
    HttpRun run;
    run.Add({"粤B11111", "粤B22222", "粤B33333", "粤B44444"});
    // 粤B22222, asked beside 粤B11111, is answered during the (last) wait: it
    // neither frees a slot for 粤B33333 nor ends the slow-down answers in a row.
    run.answerLateForm = "hphm=" + UrlEncode(Gbk("粤B22222"), true, true) + "&";
    run.answerLateUntilUtf8 = c.logged[1] ? c.logged[1] : c.logged[0];
    auto checkRun = run.Run(service.BaseUrl() + "/query", true);

    EXPECT_EQ(run.RowOf("粤B11111").value, kAvailable);
    EXPECT_EQ(run.RowOf("粤B11111").texts[kNoteColumn], "");
    EXPECT_EQ(run.RowOf("粤B22222").value, kTaken);
    EXPECT_EQ(checkRun->Tally().failed, 0);
    const std::vector<std::int64_t> first = AskedAt(run, "粤B11111");
    ASSERT_GE(first.size(), 2u);
    // The plate was asked again only after the wait, and no plate went out
    // meanwhile: 粤B33333 waited for the service as well.
    EXPECT_GE(first.back() - first.front(), c.leastWaitMs);
    ASSERT_FALSE(run.told->logMs.empty());
    const std::int64_t paused = run.told->logMs.front();  // the run waits from (just before) this line
    const std::string slowPlate = "hphm=" + UrlEncode(Gbk("粤B11111"), true, true) + "&";
    for (const auto& [ms, form] : run.told->requests)
      if (!form.starts_with(slowPlate) && ms > paused) {
        EXPECT_GE(ms - paused, 500) << form;
      }
    EXPECT_EQ(AskedAt(run, "粤B33333").size(), 1u);
    // Once per pause in the log; the progress said how long.
    const int pauses = c.logged[1] ? 2 : 1;
    EXPECT_EQ(CountContaining(run.told->log, "查询服务要求稍候："), pauses);
    for (const char* line : c.logged)
      if (line) {
        EXPECT_EQ(CountContaining(run.told->log, line), 1) << line;
      }
    EXPECT_GE(CountContaining(run.told->progress, "查询服务要求稍候："), 1);
    EXPECT_LE(Stats(service)["mostInFlight"].get<int>(), 2);
  }
}

TEST(CheckManners, ADroppedAnswerIsAskedOnceMoreOnANewConnection) {
  const struct {
    const char* fault;
    int retries;
    bool answered;
  } cases[] = {
      {"drop", 1, true},   // closed without an answer, then answered
      {"hang", 1, true},   // no data for the time-out, then answered
      {"drop", 0, false},  // no second try: today's "Err.失败"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " retries " + std::to_string(c.retries));
    ServiceProcess service({"--query-fault", std::string("粤B11111=") + c.fault, "--query-fault-times", "粤B11111=1",
                            "--query-fault", "粤B99999=drop"});
    ASSERT_TRUE(service.Started()) << service.Output();
    HttpRun run;
    run.http.noDataTimeoutSeconds = 1;
    run.droppedRetries = c.retries;
    run.Add({"粤B11111", "粤B22222", "粤B99999"});
    // Not through the pool: libcurl sends a request again by itself when a
    // connection it reused turns out closed, which would hide the drop.
    run.Run(service.BaseUrl() + "/query", false);

    const ListRow row = run.RowOf("粤B11111");
    EXPECT_EQ(row.value, c.answered ? kAvailable : kNoAnswer);
    EXPECT_EQ(row.texts[kNoteColumn], c.answered ? "" : Gbk("Err.失败"));
    EXPECT_EQ(AskedAt(run, "粤B11111").size(), static_cast<std::size_t>(1 + c.retries));
    EXPECT_EQ(CountContaining(run.told->newConnectionForms, "hphm=" + UrlEncode(Gbk("粤B11111"), true, true) + "&"),
              c.retries)
        << "the second try goes on a new connection";
    // A plate whose answer is always dropped is asked 1 + retries times, then fails.
    EXPECT_EQ(run.RowOf("粤B99999").texts[kNoteColumn], Gbk("Err.失败"));
    EXPECT_EQ(AskedAt(run, "粤B99999").size(), static_cast<std::size_t>(1 + c.retries));
    EXPECT_EQ(run.RowOf("粤B22222").value, kAvailable);
    // The second try is one of the two: the run never had three out. (Counted
    // by the run's side: the stand-in counts a request the run is done with a
    // moment longer, a hung one until it sees the connection gone.)
    EXPECT_LE(run.told->mostInFlight, 2);
  }
}

TEST(CheckManners, EveryResultKeepsTheLocalTimeItCame) {
  ServiceProcess service({"--query-fault", "粤B99999=drop"});
  ASSERT_TRUE(service.Started()) << service.Output();
  HttpRun run;
  run.Add({"粤B11111", "粤B99999", "粤B77777"});
  run.Run(service.BaseUrl() + "/query", true, {"粤B77777"});
  for (const char* plate : {"粤B11111", "粤B99999", "粤B77777"}) {
    SCOPED_TRACE(plate);
    EXPECT_EQ(GbkToUtf8(AnswerTimeText(run.RowOf(plate))), "查询时间：2026-12-15 10:34:19");
  }
}

}  // namespace
}  // namespace vk
