// The check run's driver and workers against a query service in memory:
// order, at most two in flight, outcomes, stop, per-run counting, rows
// deleted during a run, and the window command around it.

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "app/commands/check_command.h"
#include "app/reference_lists.h"
#include "check/check_run.h"
#include "check/query_service_address.h"
#include "core/lists_test_support.h"
#include "fakes/fake_ports.h"
#include "fakes/fake_query_service.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::FakeQueryService;
using test::PlateRow;
constexpr auto kBound = std::chrono::seconds(30);

// The labels as the newest run last showed them.
struct Labels {
  std::mutex m;
  std::string remaining = "-", available = "-";
};

struct Fixture {
  std::shared_ptr<ListModel> plates = std::make_shared<ListModel>(kPlateListLayout);
  std::shared_ptr<CheckRunState> state = std::make_shared<CheckRunState>();
  std::shared_ptr<Labels> labels = std::make_shared<Labels>();
  std::shared_ptr<std::vector<std::string>> overdue = std::make_shared<std::vector<std::string>>();

  std::vector<RowId> AddPlates(int count) {
    std::vector<RowId> ids;
    for (int i = 0; i < count; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "B%05d", i);
      ids.push_back(plates->Append(PlateRow(Gbk("粤") + text)));
    }
    return ids;
  }
  std::string Plate(RowId id) { return plates->Text(id, kPlateNumberColumn); }

  std::shared_ptr<CheckRun> Begin(const std::shared_ptr<FakeQueryService>& service) {
    CheckRunEnvironment env;
    env.plates = plates;
    env.query = [service](const std::string& form) { return service->Answer(form); };
    env.isOverdue = [list = overdue](const std::string& plate) {
      return std::find(list->begin(), list->end(), plate) != list->end();
    };
    env.account = [] { return QueryAccount{"acct", "tok"}; };
    env.lineIndex = [] { return 0; };
    env.showRemaining = [l = labels](int n) { std::lock_guard g(l->m); l->remaining = std::to_string(n); };
    env.showAvailable = [l = labels](int n) { std::lock_guard g(l->m); l->available = std::to_string(n); };
    return state->BeginRun(std::move(env));
  }
  std::pair<std::string, std::string> Shown() {
    std::lock_guard g(labels->m);
    return {labels->remaining, labels->available};
  }
};

std::future<void> DriveAsync(const std::shared_ptr<CheckRun>& run) {
  return std::async(std::launch::async, [run] { run->Drive(); });
}

std::optional<Colour> PlateBack(const ListModel& plates, RowId id) {
  const std::optional<ListRow> row = plates.Row(id);
  if (!row || !row->colours[kPlateNumberColumn]) return std::nullopt;
  return row->colours[kPlateNumberColumn]->back;
}

TEST(CheckRun, HandsRowsOutInListOrderNeverMoreThanTwoInFlight) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(8);
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  auto run = f.Begin(service);
  auto driven = DriveAsync(run);

  ASSERT_TRUE(service->WaitForAsked(2));
  std::vector<std::string> firstTwo = service->Asked();
  std::sort(firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(firstTwo, (std::vector<std::string>{f.Plate(ids[0]), f.Plate(ids[1])}));
  // Each answer frees one slot, and the next row of the list takes it.
  for (std::size_t next = 2; next < ids.size(); ++next) {
    service->Pass(1);
    ASSERT_TRUE(service->WaitForAsked(next + 1));
    EXPECT_EQ(service->Asked()[next], f.Plate(ids[next]));
  }
  service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(service->MostInFlight(), 2);
  EXPECT_EQ(run->ActiveWorkers(), 0);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("8")));
}

TEST(CheckRun, EachAnswerLeavesItsRowInItsFinalState) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(7);
  // An earlier run's results: every row must start this run unanswered and uncoloured.
  for (RowId id : ids) {
    f.plates->SetValue(id, kAvailable);
    f.plates->SetText(id, kNoteColumn, Gbk("由外部导入"));
    f.plates->SetCellColour(id, kPlateNumberColumn, kBlack, kGreen, true);
  }
  auto service = std::make_shared<FakeQueryService>();
  service->answers = {{f.Plate(ids[1]), Gbk("已占用")}, {f.Plate(ids[2]), ""},
                      {f.Plate(ids[3]), "OK"},          {f.Plate(ids[4]), "ok\r\n"},
                      {f.Plate(ids[6]), std::string("ok\0tail", 7)}};
  f.overdue->push_back(f.Plate(ids[5]));
  auto run = f.Begin(service);
  run->Drive();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));

  const struct {
    int value;
    std::string note;
    Colour back;
  } expected[] = {
      {kAvailable, Gbk("由外部导入"), kGreen},
      {kTaken, Gbk("由外部导入"), kRed},
      {kNoAnswer, Gbk("Err.失败"), kGrey},
      {kNoAnswer, "OK", kGrey},
      {kNoAnswer, "ok\r\n", kGrey},
      {kNoAnswer, Gbk("由外部导入"), kBlue},  // overdue: never asked
      {kAvailable, Gbk("由外部导入"), kGreen},
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    const ListRow row = *f.plates->Row(ids[i]);
    EXPECT_EQ(row.value, expected[i].value);
    EXPECT_EQ(row.texts[kNoteColumn], expected[i].note);
    EXPECT_EQ(PlateBack(*f.plates, ids[i]), expected[i].back);
  }
  const std::vector<std::string> asked = service->Asked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), f.Plate(ids[5])), 0);
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("2")));
  EXPECT_EQ(run->Remaining(), 0);
  EXPECT_EQ(run->Available(), 2);
}

TEST(CheckRun, AFailureThatSaysWhyKeepsTheReasonInTheNote) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(1);
  CheckRunEnvironment env;
  env.plates = f.plates;
  env.query = [](const std::string&) { return QueryReply("", Gbk("转到了别处")); };
  auto run = f.state->BeginRun(std::move(env));
  run->Drive();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  EXPECT_EQ(f.plates->Text(ids[0], kNoteColumn), Gbk("Err.失败：转到了别处"));
  EXPECT_EQ(f.plates->Row(ids[0])->value, kNoAnswer);
}

TEST(CheckRun, StopWithTwoInFlightEndsTheDriverWhileTheTwoFinishTheirRows) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(6);
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  auto run = f.Begin(service);
  auto driven = DriveAsync(run);
  ASSERT_TRUE(service->WaitForInFlight(2));

  f.state->StopNewestRun();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);  // the two are still held
  EXPECT_FALSE(run->IsRunning());
  EXPECT_EQ(f.Shown().first, "6");

  service->Open();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  EXPECT_EQ(service->Asked().size(), 2u);
  EXPECT_EQ(PlateBack(*f.plates, ids[0]), kGreen);
  EXPECT_EQ(PlateBack(*f.plates, ids[1]), kGreen);
  for (std::size_t i = 2; i < ids.size(); ++i) EXPECT_EQ(PlateBack(*f.plates, ids[i]), std::nullopt);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("4"), std::string("2")));
}

TEST(CheckRun, LateWorkersOfAStoppedRunNeverTouchTheNextRunsCountersOrRows) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(5);
  auto slow = std::make_shared<FakeQueryService>();
  slow->Hold();
  auto first = f.Begin(slow);
  auto driven = DriveAsync(first);
  ASSERT_TRUE(slow->WaitForInFlight(2));
  f.state->StopNewestRun();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);

  auto quick = std::make_shared<FakeQueryService>();
  quick->fallback = Gbk("已占用");
  auto second = f.Begin(quick);
  second->Drive();
  ASSERT_TRUE(second->WaitUntilIdle(kBound));
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("0")));

  slow->Open();  // the first run's two answers ("ok") arrive now
  ASSERT_TRUE(first->WaitUntilIdle(kBound));
  EXPECT_EQ(first->Remaining(), 3);
  EXPECT_EQ(first->Available(), 2);
  EXPECT_EQ(second->Remaining(), 0);
  EXPECT_EQ(second->Available(), 0);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("0")));
  // The rows keep the newest run's answers, not the stopped run's late "ok".
  for (RowId id : ids) {
    EXPECT_EQ(f.plates->Row(id)->value, kTaken) << f.Plate(id);
    EXPECT_EQ(PlateBack(*f.plates, id), kRed) << f.Plate(id);
  }
}

TEST(CheckRun, ARowDeletedDuringTheRunGetsNoResultAndNoOtherRowGetsIts) {
  Fixture f;
  const std::vector<RowId> ids = f.AddPlates(4);
  auto service = std::make_shared<FakeQueryService>();
  service->answers = {{f.Plate(ids[0]), "service says no"}, {f.Plate(ids[2]), "service says no"}};
  service->Hold();
  auto run = f.Begin(service);
  auto driven = DriveAsync(run);
  ASSERT_TRUE(service->WaitForInFlight(2));  // rows 0 and 1

  const std::string gone0 = f.Plate(ids[0]), gone2 = f.Plate(ids[2]);
  f.plates->RewriteRows([&](ListRow& row) { return row.id != ids[0] && row.id != ids[2]; });
  service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  ASSERT_TRUE(run->WaitUntilIdle(kBound));

  const std::vector<std::string> asked = service->Asked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), gone2), 0);  // never started
  EXPECT_EQ(test::ColumnTexts(*f.plates, kNoteColumn), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(PlateBack(*f.plates, ids[1]), kGreen);
  EXPECT_EQ(PlateBack(*f.plates, ids[3]), kGreen);
  EXPECT_EQ(f.plates->RowCount(), 2u);
  EXPECT_EQ(run->Remaining(), 0);
}

TEST(CheckRun, AnEmptyListEndsAtOnceShowingZeros) {
  Fixture f;
  auto service = std::make_shared<FakeQueryService>();
  auto run = f.Begin(service);
  EXPECT_EQ(f.Shown(), std::make_pair(std::string("0"), std::string("0")));
  run->Drive();
  EXPECT_TRUE(service->Asked().empty());
  EXPECT_EQ(run->ActiveWorkers(), 0);
}

TEST(CheckRun, ARowWhoseThreadCannotStartIsStillAskedAndCounted) {
  Fixture f;
  f.AddPlates(3);
  auto service = std::make_shared<FakeQueryService>();
  CheckRunEnvironment env;
  env.plates = f.plates;
  env.query = [service](const std::string& form) { return service->Answer(form); };
  env.startThread = [](std::function<void()>) { return false; };
  auto run = f.state->BeginRun(std::move(env));
  run->Drive();
  EXPECT_EQ(service->Asked().size(), 3u);
  EXPECT_EQ(run->Remaining(), 0);
  EXPECT_EQ(run->ActiveWorkers(), 0);
}

// The window's command: buttons, labels, the closing notice, overdue plates from the overdue list.
TEST(CheckCommand, ARunGivesTheButtonsBackAndEndsWithItsNotice) {
  test::FakeApp fake;
  App& app = *fake.app;
  for (const char* plate : {"粤B12345", "粤B54321"}) app.Plates().Append(PlateRow(Gbk(plate)));
  // No query service configured: every request fails at once.
  app.Overdue().Append({Gbk("粤B54321")});

  StartCheckRun(fake.app);
  ASSERT_TRUE(fake.messages->WaitForMessages(1));
  EXPECT_EQ(fake.messages->shown[0].text, Gbk("查询结束！"));
  EXPECT_EQ(fake.messages->shown[0].title, Gbk("温馨提示："));
  EXPECT_EQ(fake.messages->shown[0].icon, kIconInformation);
  {
    std::lock_guard l(fake.window->m);
    EXPECT_FALSE(fake.window->buttonsDisabled[WindowButton::StartCheck]);
    EXPECT_TRUE(fake.window->buttonsDisabled[WindowButton::StopCheck]);
    EXPECT_EQ(fake.window->labels[WindowLabel::Remaining], "0");
    EXPECT_EQ(fake.window->labels[WindowLabel::Available], "0");
  }
  EXPECT_EQ(test::ColumnTexts(app.Plates(), kNoteColumn), (std::vector<std::string>{Gbk("Err.失败"), ""}));
  EXPECT_EQ(PlateBack(app.Plates(), app.Plates().IdAt(1)), kBlue);
  EXPECT_EQ(fake.log->LogText().find(Gbk("号牌列表是空的")), std::string::npos);
}

TEST(CheckCommand, AnEmptyListIsToldInTheLogAndTheRunStillEndsWithItsNotice) {
  test::FakeApp fake;
  StartCheckRun(fake.app);
  ASSERT_TRUE(fake.messages->WaitForMessages(1));
  EXPECT_EQ(fake.messages->shown[0].text, Gbk("查询结束！"));
  EXPECT_NE(fake.log->LogText().find(Gbk("开始查询：号牌列表是空的")), std::string::npos) << GbkToUtf8(fake.log->LogText());
}

// The warning stands as long as the setting does: said once in a run of the
// program, whether the loader or "开始查询" says it first.
TEST(CheckCommand, APlainHttpServiceOnAnotherMachineIsWarnedAboutOncePerRun) {
  test::FakeApp fake;
  fake.app->UpdateSettings([](Settings& s) { s.queryServiceUrl = "http://192.0.2.7:8088/query"; });
  LoadReferenceLists(fake.app);
  for (std::size_t press = 1; press <= 2; ++press) {
    StartCheckRun(fake.app);  // an empty list: nothing is sent
    ASSERT_TRUE(fake.messages->WaitForMessages(press));
  }
  const std::string log = fake.log->LogText();
  const std::string warning = PlainHttpWarning("http://192.0.2.7:8088/query");
  ASSERT_FALSE(warning.empty());
  const std::size_t first = log.find(warning);
  EXPECT_NE(first, std::string::npos) << GbkToUtf8(log);
  EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << GbkToUtf8(log);
}

TEST(CheckCommand, StopDisablesItsButtonAndStopsTheNewestRun) {
  test::FakeApp fake;
  App& app = *fake.app;
  auto service = std::make_shared<FakeQueryService>();
  service->Hold();
  for (int i = 0; i < 4; ++i) app.Plates().Append(PlateRow(Gbk("粤B1234") + std::to_string(i)));
  CheckRunEnvironment env = WindowCheckEnvironment(fake.app);
  env.query = [service](const std::string& form) { return service->Answer(form); };
  auto run = app.CheckRuns().BeginRun(std::move(env));
  auto driven = DriveAsync(run);
  ASSERT_TRUE(service->WaitForInFlight(2));

  StopCheckRun(app);
  EXPECT_TRUE(fake.window->WaitForButton(WindowButton::StopCheck, true));
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  service->Open();
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  std::lock_guard l(fake.window->m);
  EXPECT_EQ(fake.window->labels[WindowLabel::Remaining], "2");
  EXPECT_EQ(fake.window->labels[WindowLabel::Available], "2");
}

}  // namespace
}  // namespace vk
