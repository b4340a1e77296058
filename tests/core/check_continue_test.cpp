// "开始查询" on a list that holds results: 继续 asks only the rows without one
// (never asked, or failed), in list order, and counts only them; 重新开始 asks
// every row from a reset; 取消 starts nothing; a list without results is not
// asked about. Closing the window during a run says what is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "app/commands/check_command.h"
#include "app/commands/saved_check_state.h"
#include "app/main_window_events.h"
#include "check/check_run.h"
#include "core/plate_job_support.h"
#include "fakes/fake_ports.h"
#include "fakes/fake_query_service.h"
#include "text/encoding.h"

namespace vk {
namespace {

constexpr auto kBound = std::chrono::seconds(30);

using Row = test::ResultRow;

// Available, unchecked, taken, failed, overdue, unchecked.
const std::vector<Row> kMixed = {
    {"粤B00000", "", false, kAvailable, kGreen}, {"粤B00001", "", false, kNoAnswer, kWhite},
    {"粤B00002", "", false, kTaken, kRed},       {"粤B00003", "", false, kNoAnswer, kGrey},
    {"粤B00004", "", false, kNoAnswer, kBlue},   {"粤B00005", "", false, kNoAnswer, kWhite}};

using test::FillPlates;

std::vector<Colour> Backs(const ListModel& plates) {
  std::vector<Colour> backs;
  plates.ForEachRow([&backs](const ListRow& row) {
    const auto& cell = row.colours[kPlateNumberColumn];
    backs.push_back(cell ? cell->back : kWhite);
  });
  return backs;
}

TEST(CheckContinue, AsksOnlyTheRowsWithoutAResultInListOrderAndCountsOnlyThem) {
  auto plates = std::make_shared<ListModel>(kPlateListLayout);
  FillPlates(*plates, kMixed);
  auto service = std::make_shared<test::FakeQueryService>();
  service->Hold();
  auto remaining = std::make_shared<std::vector<int>>();
  CheckRunEnvironment env;
  env.plates = plates;
  env.query = [service](const std::string& form) { return service->Answer(form); };
  env.showRemaining = [remaining](int n) { remaining->push_back(n); };  // under the check lock
  env.onlyUnanswered = true;
  auto run = std::make_shared<CheckRunState>()->BeginRun(std::move(env));
  EXPECT_EQ(run->Tally().total, 3);
  auto driven = std::async(std::launch::async, [run] { run->Drive(); });
  // One answer at a time after the first two, so the order of asking shows.
  ASSERT_TRUE(service->WaitForAsked(2));
  service->Pass(1);
  ASSERT_TRUE(service->WaitForAsked(3));
  service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  std::vector<std::string> asked = service->Asked();
  ASSERT_EQ(asked.size(), 3u);
  std::sort(asked.begin(), asked.begin() + 2);
  EXPECT_EQ(asked, (std::vector<std::string>{Gbk("粤B00001"), Gbk("粤B00003"), Gbk("粤B00005")}));
  EXPECT_EQ(run->Tally().available, 3);
  EXPECT_EQ(remaining->front(), 3);
  EXPECT_EQ(remaining->back(), 0);
  // The rows with a result kept it; the asked ones got theirs.
  EXPECT_EQ(Backs(*plates), (std::vector<Colour>{kGreen, kGreen, kRed, kGreen, kBlue, kGreen}));
}

void SetUnreachableService(App& app) {
  app.UpdateSettings([](Settings& s) {
    s.queryServiceUrl = "http://127.0.0.1:9/query";
    s.queryAccountName = "demo";
  });
  app.SetQueryAccessToken("tok");
}

TEST(CheckContinue, TheWindowAsksWhenTheListHoldsResultsAndRowsWithout) {
  // Five rows at most: five failures in a row would pause the run and ask.
  const std::vector<Row> mixed(kMixed.begin(), kMixed.begin() + 5);
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int answer;
    bool asked;         // the question was shown
    const char* start;  // the log's start line, nullptr: nothing started
    std::vector<Colour> backs;  // with an unreachable service every asked row fails (grey)
  } cases[] = {
      {"继续", mixed, kAnswerContinue, true, "开始查询：2个号牌", {kGreen, kGrey, kRed, kGrey, kBlue}},
      {"重新开始", mixed, kAnswerRestart, true, "开始查询：5个号牌", {kGrey, kGrey, kGrey, kGrey, kGrey}},
      {"取消", mixed, kAnswerCancel, true, nullptr, {kGreen, kWhite, kRed, kGrey, kBlue}},
      {"no result yet", {{"粤B00001", "", false, kNoAnswer, kWhite}}, kAnswerContinue, false, "开始查询：1个号牌", {kGrey}},
      {"every row has one", {{"粤B00001", "", false, kTaken, kRed}}, kAnswerContinue, false, "开始查询：1个号牌", {kGrey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeApp fake;
    SetUnreachableService(*fake.app);
    FillPlates(fake.app->Plates(), c.rows);
    fake.messages->answer = c.answer;
    const bool started = StartCheckRun(fake.app);
    EXPECT_EQ(started, c.start != nullptr);
    if (started) {
      ASSERT_TRUE(fake.messages->WaitForMessages(c.asked ? 2 : 1));  // the closing notice
    }
    std::lock_guard l(fake.messages->m);
    ASSERT_FALSE(fake.messages->shown.empty() && c.asked);
    if (c.asked) {
      EXPECT_EQ(fake.messages->shown[0].text, Gbk("继续查询剩下的2个号牌，还是全部重新查询？"));
      EXPECT_EQ(fake.messages->shown[0].buttons, kButtonsContinueRestartCancel);
    } else {
      EXPECT_EQ(fake.messages->shown[0].text, Gbk("查询结束！"));
    }
    const std::string log = fake.log->LogText();
    if (c.start) EXPECT_NE(log.find(Gbk(c.start)), std::string::npos) << GbkToUtf8(log);
    else EXPECT_EQ(log.find(Gbk("开始查询")), std::string::npos) << GbkToUtf8(log);
    EXPECT_EQ(Backs(fake.app->Plates()), c.backs);
  }
}

TEST(CheckContinue, ClosingDuringARunSaysHowManyRowsAreLeftForContinue) {
  test::FakeApp fake;
  FillPlates(fake.app->Plates(), {{"粤B00001", "", false, kNoAnswer, kWhite}, {"粤B00002", "", false, kNoAnswer, kWhite}});
  fake.messages->answer = kAnswerNo;
  EXPECT_FALSE(ConfirmClose(*fake.app));
  EXPECT_EQ(fake.messages->shown.back().text, Gbk("您真的要退出软件吗？"));

  CheckRunEnvironment env;
  env.plates = std::shared_ptr<ListModel>(fake.app, &fake.app->Plates());
  auto run = fake.app->CheckRuns().BeginRun(std::move(env));  // running, nothing asked yet
  EXPECT_FALSE(ConfirmClose(*fake.app));
  const std::string text = GbkToUtf8(fake.messages->shown.back().text);
  EXPECT_NE(text.find("还有约2个号牌没有查询"), std::string::npos) << text;
  EXPECT_NE(text.find("继续"), std::string::npos) << text;
  EXPECT_NE(text.find("您真的要退出软件吗？"), std::string::npos) << text;
  run->Stop();
}

// The saved list's results at start: a check left unfinished shows its
// counters, bar and counts by result, and the log says how to go on; a list
// never asked shows nothing.
TEST(SavedCheckState, ShowsTheSavedListAsTheRunLeftIt) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    const char *remaining, *available, *rate, *logged;  // logged: "" for nothing
    std::pair<int, int> progress;
  };
  const Case cases[] = {
      {"cut short", kMixed, "3", "1", "上次查询：可用1，占用1，逾期1，失败1，未查2",
       "上次查询未完成：已查询3个，剩余3个，按“开始查询”可继续", {3, 6}},
      {"finished", {{"粤B00000", "", false, kAvailable, kGreen}, {"粤B00002", "", false, kTaken, kRed}}, "0", "1",
       "上次查询：可用1，占用1，逾期0，失败0，未查0", "", {2, 2}},
  };
  for (const Case& c : cases) {
    test::FakeApp fake;
    FillPlates(fake.app->Plates(), c.rows);
    ShowSavedCheckState(*fake.app);
    EXPECT_EQ(fake.log->LogText(), "") << c.what << ": the loader's opening lines come first";
    fake.app->Log().OpeningLinesWritten();
    EXPECT_EQ(fake.window->labels[WindowLabel::Remaining], c.remaining) << c.what;
    EXPECT_EQ(fake.window->labels[WindowLabel::Available], c.available) << c.what;
    EXPECT_EQ(GbkToUtf8(fake.window->labels[WindowLabel::CheckRate]), c.rate) << c.what;
    EXPECT_EQ(fake.window->progress, c.progress) << c.what;
    const std::string log = GbkToUtf8(fake.log->LogText());
    if (*c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    else EXPECT_EQ(log.find("上次查询"), std::string::npos) << c.what << ": " << log;
  }
  test::FakeApp untouched;
  FillPlates(untouched.app->Plates(), {{"粤B00001", "", false, kNoAnswer, kWhite}});
  ShowSavedCheckState(*untouched.app);
  EXPECT_TRUE(untouched.window->labels.empty());
  EXPECT_TRUE(untouched.window->progressShown.empty());
}

}  // namespace
}  // namespace vk
