// Sorting the plate list itself: each column both ways, ties in their order,
// every row's tick, note, result and colour moving with it; undone by "撤销";
// never while a check runs.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands/plate_list_commands.h"
#include "app/commands/plate_list_sort.h"
#include "check/check_run.h"
#include "fakes/fake_ports.h"
#include "lists/list_undo.h"
#include "lists/plate_sort.h"
#include "plate_job_support.h"
#include "text/encoding.h"

namespace vk {
namespace {

// In list order; 京A00001 twice, so ties show.
const std::vector<test::ResultRow> kRows = {
    {"粤B00002", "2019-05-23", true, kTaken, kRed},      {"京A00001", "2018-01-01", false, kAvailable, kGreen},
    {"沪C00003", "", false, kNoAnswer, kWhite},          {"川A00001", "2019-05-23", false, kNoAnswer, kBlue},
    {"粤B00001", "2020-12-31", false, kNoAnswer, kGrey}, {"京A00001", "2017-07-07", false, kAvailable, kGreen},
};

void Fill(ListModel& plates) { test::FillPlates(plates, kRows); }

// Each row as "plate note value colour": its position in kRows shows through.
std::string Describe(const ListRow& row) {
  // A cell without a colour reads as white here, so Describe can't tell an unpainted cell from one
  // painted white.
  const auto& cell = row.colours[kPlateNumberColumn];
  return GbkToUtf8(row.texts[kPlateNumberColumn]) + " " + GbkToUtf8(row.texts[kNoteColumn]) + " " +
         std::to_string(row.value) + (row.checked ? " ticked" : "") + " " + std::to_string(cell ? cell->back : kWhite);
}

std::vector<std::string> Described(const ListModel& plates) {
  std::vector<std::string> rows;
  plates.ForEachRow([&rows](const ListRow& row) { rows.push_back(Describe(row)); });
  return rows;
}

// Builds the expected list from positions in the unsorted rows. Each position must lie inside
// rows, as rows[at] is not checked.
std::vector<std::string> InOrder(const std::vector<std::string>& rows, const std::vector<int>& order) {
  std::vector<std::string> sorted;
  for (int at : order) sorted.push_back(rows[at]);
  return sorted;
}

// Each case sorts a freshly filled list and compares whole row descriptions with the untouched
// original, so a tick, note, result or colour left behind by its plate would show. The same list
// is then undone and must match the original again.
TEST(PlateSort, EachColumnSortsBothWaysKeepingTiesInOrderAndUndoes) {
  // A descending order is not simply the ascending one reversed, because ties keep their list
  // order: by plate, 京A00001 stands as 1, 5 both ways. For the result, rows 2, 3 and 4 share
  // kNoAnswer and differ only in colour, so white, blue and grey decide between unchecked, overdue
  // and failed. An empty note sorts before any date.
  const struct {
    PlateSortKey key;
    bool descending;
    std::vector<int> order;  // positions in kRows
  } cases[] = {
      {PlateSortKey::Number, false, {0, 1, 2, 3, 4, 5}},
      {PlateSortKey::Number, true, {5, 4, 3, 2, 1, 0}},
      // Province characters by pinyin (GBK order): 川 沪 京 粤.
      {PlateSortKey::Plate, false, {3, 2, 1, 5, 4, 0}},
      {PlateSortKey::Plate, true, {0, 4, 1, 5, 2, 3}},
      {PlateSortKey::Note, false, {2, 5, 1, 0, 3, 4}},
      {PlateSortKey::Note, true, {4, 0, 3, 1, 5, 2}},
      // 可用, 占用, 逾期, 失败, 未查.
      {PlateSortKey::Result, false, {1, 5, 0, 3, 4, 2}},
      {PlateSortKey::Result, true, {2, 4, 3, 0, 1, 5}},
  };
  ListModel original(kPlateListLayout);
  Fill(original);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << (c.descending ? " descending" : " ascending"));
    ListModel plates(kPlateListLayout);
    Fill(plates);
    ListUndo undo;
    // Sorting by number ascending leaves the rows where they were, yet it too must succeed and
    // leave an undo that works.
    ASSERT_TRUE(SortPlates(plates, c.key, c.descending, &undo));
    EXPECT_EQ(Described(plates), InOrder(Described(original), c.order));
    // Ids grow along the list again, so finding a row by its id still works.
    for (std::size_t i = 0; i < kRows.size(); ++i) EXPECT_EQ(plates.IndexOf(plates.IdAt(i)), i);
    ASSERT_TRUE(plates.Undo(undo));
    EXPECT_EQ(Described(plates), Described(original));
  }
}

TEST(PlateSort, AReorderOnAListThatMovedOnOrWithoutAWholePermutationChangesNothing) {
  ListModel plates(kPlateListLayout);
  Fill(plates);
  // A caller works out an order against the list as it stood at this generation and hands the
  // number back, so ReorderRows can tell whether the order still applies.
  const std::uint64_t generation = plates.Shape().generation;
  // Six entries for six rows, but 0 comes twice and 5 is missing: applying it would double one row
  // and lose another.
  EXPECT_FALSE(plates.ReorderRows({0, 0, 1, 2, 3, 4}, generation));
  // Again the right length, but 9 is past the last row.
  EXPECT_FALSE(plates.ReorderRows({0, 1, 2, 3, 4, 9}, generation));
  // Rows for which the function returns false are removed, here the one taken plate, which leaves
  // five.
  plates.RewriteRows([](ListRow& row) { return row.value != kTaken; });
  // For five rows this is a whole permutation, so only the old generation can refuse it.
  EXPECT_FALSE(plates.ReorderRows({4, 3, 2, 1, 0}, generation)) << "rows went since";
  EXPECT_EQ(GbkToUtf8(plates.Text(plates.IdAt(0), kPlateNumberColumn)), "京A00001");
}

class PlateSortCommand : public testing::Test {
 protected:
  // Sorting runs as a job, so the log and the list may be read only after this has waited for it
  // to end.
  void RunAndWait(const std::function<void()>& start) { test::RunPlateJob(fake_, start); }
  std::string LastLine() { return test::LastLogLine(fake_); }
  test::FakeApp fake_;
};

TEST_F(PlateSortCommand, SortsAsAJobSaysSoAndIsUndoneByUndo) {
  Fill(fake_.app->Plates());
  const std::vector<std::string> before = Described(fake_.app->Plates());
  RunAndWait([&] { RunPlateListSort(fake_.app, PlateSortKey::Plate, true); });
  EXPECT_EQ(LastLine(), "排序：按号牌降序排列6个号牌");
  // The expected order is the descending plate case above, now reached through the command instead
  // of a direct SortPlates call.
  EXPECT_EQ(Described(fake_.app->Plates()), InOrder(before, {0, 4, 1, 5, 2, 3}));
  // Undoing a sort uses the same command as undoing a removal, and the log line names what was
  // undone.
  RunAndWait([&] { RunPlateListCommand(fake_.app, PlateListCommand::Undo); });
  EXPECT_EQ(LastLine(), "撤销排序：恢复原来的顺序，共6个号牌");
  EXPECT_EQ(Described(fake_.app->Plates()), before);
}

TEST_F(PlateSortCommand, NothingIsSortedWhileACheckRuns) {
  Fill(fake_.app->Plates());
  const std::vector<std::string> before = Described(fake_.app->Plates());
  CheckRunEnvironment env;
  // Shares ownership with the app while pointing at its list, so the list can't go away while the
  // run still holds it, and no second owner tries to delete it.
  env.plates = std::shared_ptr<ListModel>(fake_.app, &fake_.app->Plates());
  // The run has to be under way before the sort is asked for, and it is stopped only after the
  // checks, or the sort would be free to go ahead.
  auto run = fake_.app->CheckRuns().BeginRun(std::move(env));
  RunAndWait([&] { RunPlateListSort(fake_.app, PlateSortKey::Note, false); });
  EXPECT_EQ(LastLine(), "排序：正在查询，查询结束后再排序");
  EXPECT_EQ(Described(fake_.app->Plates()), before);
  run->Stop();
}

}  // namespace
}  // namespace vk
