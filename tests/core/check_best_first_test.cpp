// A check run that asks the best plates first and stops once it has found
// enough: the highest-scored rows are handed out first (ties in list order),
// 继续 keeps that order among the rows without a result, and a stop after N
// available says so in the log and hands out nothing more.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <memory>

#include "app/commands/check_command.h"
#include "check/check_run.h"
#include "core/lists_test_support.h"
#include "fakes/fake_ports.h"
#include "fakes/fake_query_service.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::FakeQueryService;
constexpr auto kBound = std::chrono::seconds(30);

struct BestFirstRun {
  std::shared_ptr<ListModel> plates = std::make_shared<ListModel>(kPlateListLayout);
  std::shared_ptr<FakeQueryService> service = std::make_shared<FakeQueryService>();
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::map<std::string, int> scores;  // by plate (GBK); others 0

  // Plates "粤B0000k" with the scores given, in list order.
  explicit BestFirstRun(const std::vector<int>& scoresInListOrder) {
    for (std::size_t k = 0; k < scoresInListOrder.size(); ++k) {
      const std::string plate = Gbk("粤B") + std::string(4, '0') + std::to_string(10 + k);
      plates->Append(test::PlateRow(plate));
      scores[plate] = scoresInListOrder[k];
    }
  }
  CheckRunEnvironment Environment(bool byScore, int stopAfter) {
    CheckRunEnvironment env;
    env.plates = plates;
    env.query = [s = service](const std::string& form) { return s->Answer(form); };
    env.log = [l = log](const std::string& line) { l->push_back(GbkToUtf8(line)); };
    if (byScore)
      env.plateScore = [s = scores](std::string_view plate) { return s.at(std::string(plate)); };
    env.stopAfterAvailable = stopAfter;
    return env;
  }
  std::string Plate(std::size_t index) { return plates->Text(plates->IdAt(index), kPlateNumberColumn); }
};

TEST(CheckBestFirst, TheHighestScoredRowsAreAskedFirstTiesInListOrder) {
  BestFirstRun r({5, 40, 0, 40, 90, -10, 5});
  r.service->Hold();
  auto state = std::make_shared<CheckRunState>();
  auto run = state->BeginRun(r.Environment(true, 0));
  auto driven = std::async(std::launch::async, [run] { run->Drive(); });
  // The two in flight first (in either order), then one row per freed slot.
  ASSERT_TRUE(r.service->WaitForAsked(2));
  std::vector<std::string> firstTwo = r.service->Asked();
  std::sort(firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(firstTwo, (std::vector<std::string>{r.Plate(1), r.Plate(4)}));  // 90 and the first 40
  const std::size_t then[] = {3, 0, 6, 2, 5};                                // 40, 5, 5, 0, -10
  for (std::size_t k = 0; k < std::size(then); ++k) {
    r.service->Pass(1);
    ASSERT_TRUE(r.service->WaitForAsked(3 + k));
    EXPECT_EQ(r.service->Asked()[2 + k], r.Plate(then[k])) << k;
  }
  r.service->Open();
  ASSERT_EQ(driven.wait_for(kBound), std::future_status::ready);
  EXPECT_FALSE(run->FoundEnough());
  EXPECT_EQ(run->Tally().available, 7);
}

TEST(CheckBestFirst, ContinueAsksOnlyTheRowsWithoutAResultStillBestFirst) {
  BestFirstRun r({10, 30, 20, 50});
  r.plates->SetValue(r.plates->IdAt(3), kAvailable);  // the best one already has its result
  auto state = std::make_shared<CheckRunState>();
  CheckRunEnvironment env = r.Environment(true, 0);
  env.onlyUnanswered = true;
  EXPECT_EQ(RowsToAsk(env), (std::vector<RowId>{r.plates->IdAt(1), r.plates->IdAt(2), r.plates->IdAt(0)}));
  env.plateScore = nullptr;  // list order
  EXPECT_EQ(RowsToAsk(env), (std::vector<RowId>{r.plates->IdAt(0), r.plates->IdAt(1), r.plates->IdAt(2)}));
}

TEST(CheckBestFirst, AStopAfterNAvailableHandsOutNothingMoreAndSaysSo) {
  BestFirstRun r(std::vector<int>(20, 0));
  for (std::size_t k = 0; k < 20; k += 2) r.service->answers[r.Plate(k)] = Gbk("已占用");
  auto state = std::make_shared<CheckRunState>();
  auto run = state->BeginRun(r.Environment(false, 3));
  run->Drive();
  // The rows in flight have finished by the time Drive returns: its totals
  // are the run's last.
  const CheckTally tally = run->Tally();
  EXPECT_EQ(static_cast<std::size_t>(tally.Done()), r.service->Asked().size());
  EXPECT_EQ(tally.Done(), tally.available + tally.taken);
  ASSERT_TRUE(run->WaitUntilIdle(kBound));
  EXPECT_TRUE(run->FoundEnough());
  EXPECT_TRUE(tally.stopped);
  // Every other row is available: by the time eight rows are out three have
  // answered "ok"; the row in flight beside the third may still answer.
  EXPECT_GE(tally.available, 3);
  EXPECT_LE(tally.available, 4);
  EXPECT_LE(r.service->Asked().size(), 8u);
  EXPECT_NE(std::find(r.log->begin(), r.log->end(), "已找到3个可用号牌，查询停止"), r.log->end());

  // 0: never stops.
  BestFirstRun all(std::vector<int>(6, 0));
  auto whole = state->BeginRun(all.Environment(false, 0));
  whole->Drive();
  ASSERT_TRUE(whole->WaitUntilIdle(kBound));
  EXPECT_FALSE(whole->FoundEnough());
  EXPECT_EQ(all.service->Asked().size(), 6u);
  EXPECT_TRUE(all.log->empty());
}

}  // namespace
}  // namespace vk
