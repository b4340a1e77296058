// The 统计 view's numbers: a plate's segment, the counts per segment and
// result, their order (most available first), the rest summed past the shown
// segments, and the totals' line.

#include <gtest/gtest.h>

#include "core/lists_test_support.h"
#include "lists/result_statistics.h"
#include "text/encoding.h"

namespace vk {
namespace {

// Checks the statistics from a single plate up to a whole list: a plate is cut to its segment, the
// tally counts results per segment, and Finish orders the segments and adds the totals.
// TallyPlateResults feeds the same kind of statistics from a list's rows. Counts sit in the order
// available, taken, overdue, failed, unchecked, which the literal ResultCounts below rely on.
TEST(ResultStatisticsTest, ASegmentIsThePlateUpToItsLastTwoCharacters) {
  // The cut goes by characters, not GBK bytes: 学 takes two bytes but counts as one. It is made
  // only when something remains, so 粤B1 becomes 粤 while 粤B stays whole.
  const struct {
    const char* plate;
    const char* segment;
  } cases[] = {
      {"粤B12345", "粤B123"},  {"粤B1234学", "粤B123"}, {"京AD1234", "京AD12"}, {"粤B1", "粤"},
      {"粤B", "粤B"},          {"7", "7"},              {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlateSegment(Gbk(c.plate)), Gbk(c.segment)) << c.plate;
}

TEST(ResultStatisticsTest, CountsPerSegmentMostAvailableFirstAndTheRestSummed) {
  ResultTally tally;
  const auto add = [&tally](const char* plate, PlateResult result, int times) {
    for (int i = 0; i < times; ++i) tally.Add(Gbk(plate), result);
  };
  add("粤B12301", PlateResult::Available, 1);
  add("粤B12302", PlateResult::Taken, 4);
  add("粤B45601", PlateResult::Available, 3);
  add("粤B45699", PlateResult::Overdue, 1);
  add("粤B78901", PlateResult::Failed, 2);  // no available: last, by its count of rows
  add("粤B00001", PlateResult::Unchecked, 1);
  add("粤B00002", PlateResult::Available, 1);  // as many available as 粤B123, fewer rows

  // 粤B456 leads with 3 available. 粤B123 and 粤B000 tie at 1, and 5 rows against 2 put 粤B123 ahead.
  const ResultStatistics all = tally.Finish();
  ASSERT_EQ(all.segments.size(), 4u);
  const auto slot = [](PlateResult r) { return PlateResultSlot(r); };
  EXPECT_EQ(all.segments[0].segment, Gbk("粤B456"));
  EXPECT_EQ(all.segments[0].counts[slot(PlateResult::Available)], 3u);
  EXPECT_EQ(all.segments[0].counts[slot(PlateResult::Overdue)], 1u);
  EXPECT_EQ(all.segments[1].segment, Gbk("粤B123"));
  EXPECT_EQ(all.segments[1].counts[slot(PlateResult::Taken)], 4u);
  EXPECT_EQ(all.segments[2].segment, Gbk("粤B000"));
  EXPECT_EQ(all.segments[3].segment, Gbk("粤B789"));
  EXPECT_FALSE(all.segments[3].rest);
  EXPECT_EQ(all.rows, 13u);
  EXPECT_EQ(all.totals, (ResultCounts{5, 4, 1, 2, 1}));
  EXPECT_EQ(ResultTotalsText(all), Gbk("共13个：可用5，占用4，逾期1，失败2，未查1"));

  // Finish leaves the tally usable, so it can be asked again with another limit. The limit counts
  // real segments only, and the summed entry comes on top: 2 + 1 = 3.
  const ResultStatistics top = tally.Finish(2);
  ASSERT_EQ(top.segments.size(), 3u);
  EXPECT_EQ(top.segments[1].segment, Gbk("粤B123"));
  EXPECT_TRUE(top.segments[2].rest);
  EXPECT_EQ(top.restSegments, 2u);
  // 粤B000 {1, 0, 0, 0, 1} plus 粤B789 {0, 0, 0, 2, 0}.
  EXPECT_EQ(top.segments[2].counts, (ResultCounts{1, 0, 0, 2, 1}));
  EXPECT_EQ(top.totals, all.totals);
}

TEST(ResultStatisticsTest, TheListsResultsAreReadFromItsRows) {
  ListModel plates(kPlateListLayout);
  // AppendRows returns the id of the first new row, and the rows after it follow by one each, so
  // first + 2 is 粤B12303.
  const RowId first = plates.AppendRows({test::PlateRow(Gbk("粤B12301"), "", false, kAvailable),
                                         test::PlateRow(Gbk("粤B12302"), "", false, kTaken),
                                         test::PlateRow(Gbk("粤B12303")), test::PlateRow(Gbk("粤B12304")),
                                         test::PlateRow(Gbk("粤C99999"))});
  // These two rows carry no result value; the blue and the grey background alone make them count
  // as overdue and failed.
  plates.SetCellColour(first + 2, kPlateNumberColumn, kBlack, kBlue, true);
  plates.SetCellColour(first + 3, kPlateNumberColumn, kBlack, kGrey, true);
  const ResultStatistics statistics = TallyPlateResults(plates);
  ASSERT_EQ(statistics.segments.size(), 2u);
  EXPECT_EQ(statistics.segments[0].segment, Gbk("粤B123"));
  EXPECT_EQ(statistics.segments[0].counts, (ResultCounts{1, 1, 1, 1, 0}));
  EXPECT_EQ(statistics.segments[1].counts, (ResultCounts{0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace vk
