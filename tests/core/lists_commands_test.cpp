// The list commands of the popup menus: ticks, deleting ticked rows, deleting
// all, removing repeats; statuses and colours stay with their rows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "lists/list_commands.h"
#include "lists/list_layouts.h"
#include "lists_test_support.h"

namespace vk {
namespace {

using test::ColumnTexts;
using test::PlateRow;

std::vector<bool> Ticks(const ListModel& list) {
  std::vector<bool> ticks;
  list.ForEachRow([&](const ListRow& row) { ticks.push_back(row.checked); });
  return ticks;
}

ListModel& Fill(ListModel& list, const std::vector<bool>& ticks) {
  for (std::size_t i = 0; i < ticks.size(); ++i) list.Append(PlateRow("P" + std::to_string(i), "", ticks[i]));
  return list;
}

TEST(ListCommands, SelectAllTicksEveryRowAndInvertFlipsEach) {
  struct Case {
    std::vector<bool> before, afterInvert;
  };
  const Case cases[] = {
      {{true, false, true}, {false, true, false}},
      {{false, false}, {true, true}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    ListModel plates(kPlateListLayout);
    InvertChecks(Fill(plates, c.before));
    EXPECT_EQ(Ticks(plates), c.afterInvert);
    SelectAllRows(plates);
    EXPECT_EQ(Ticks(plates), std::vector<bool>(c.before.size(), true));
  }
}

TEST(ListCommands, DeletingTickedRowsRenumbersAndEachRowKeepsItsStatusAndColour) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({PlateRow("A", "", false, kAvailable), PlateRow("B", "", true, kTaken),
                                         PlateRow("C", "", true), PlateRow("D", "", false, kTaken)});
  plates.SetCellColour(first + 1, kPlateNumberColumn, kBlack, kRed, true);    // B, deleted
  plates.SetCellColour(first + 3, kPlateNumberColumn, kBlack, kGreen, true);  // D, moves up to row 1

  DeleteCheckedPlates(plates);

  EXPECT_EQ(ColumnTexts(plates, kPlateNumberColumn), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(plates.RowAt(0)->value, kAvailable);
  EXPECT_EQ(plates.RowAt(1)->value, kTaken);
  // D's green came along; B's red did not stay behind on row 1.
  EXPECT_EQ(plates.PaintColours(1, kPlateNumberColumn), (CellColour{kBlack, kGreen}));
  EXPECT_EQ(plates.PaintColours(0, kPlateNumberColumn), (CellColour{kBlack, kWhite}));
}

TEST(ListCommands, DeletingAllRowsAlsoDropsEveryColour) {
  ListModel plates(kPlateListLayout);
  const RowId id = plates.Append(PlateRow("A"));
  plates.SetCellColour(id, kPlateNumberColumn, kBlack, kRed, true);
  DeleteAllPlates(plates);
  EXPECT_EQ(plates.RowCount(), 0u);
  plates.Append(PlateRow("B"));
  EXPECT_FALSE(plates.PaintColours(0, kPlateNumberColumn).has_value());  // no stale colour, nothing hooked
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1"}));
}

TEST(ListCommands, RemovingRepeatsKeepsTheFirstOfEachPlateAndNote) {
  const std::string date = "2019-05-23", imported = Gbk("由外部导入"), space = Gbk("　");
  struct Case {
    const char* name;
    std::vector<ListRow> rows;
    std::vector<std::string> plates, notes;
  };
  const Case cases[] = {
      {"SameNoteTwiceOtherNoteStays",
       {PlateRow("P", date), PlateRow("P", date), PlateRow("P", imported)},
       {"P", "P"},
       {date, imported}},
      {"CaseCounts", {PlateRow("a1"), PlateRow("A1"), PlateRow("a1")}, {"a1", "A1"}, {"", ""}},
      // Spaces around a plate make another key, but every kept plate is trimmed.
      {"KeptPlatesAreTrimmed",
       {PlateRow(" P ", date), PlateRow(space + "Q", date), PlateRow("P", date)},
       {"P", "Q", "P"},
       {date, date, date}},
      {"EmptyPlateOrNoteStaysEmpty", {PlateRow("", date), PlateRow("P", ""), PlateRow("", date)}, {"", "P"}, {date, ""}},
      // The key is plate|note: a note is read back up to its own first "|".
      {"NoteIsReadBackUpToABar", {PlateRow("P", "a|b")}, {"P"}, {"a"}},
      // An imported Latin-1 line leaves a lone GBK lead byte at the end of the
      // plate; the plate and note are still read from their own columns.
      {"PlateEndingInALoneLeadByte",
       {PlateRow("caf\xE9", date), PlateRow("caf\xE9", date), PlateRow(" caf\xE9", "a|b")},
       {"caf\xE9", "caf\xE9"},
       {date, "a"}},
      {"ABarInThePlateStaysInThePlate", {PlateRow("P|Q", date)}, {"P|Q"}, {date}},
      // Keys are compared whole: "P|Q" + "|" + "d" repeats "P" + "|" + "Q|d".
      {"TheSameKeyFromOtherColumns", {PlateRow("P|Q", "d"), PlateRow("P", "Q|d")}, {"P|Q"}, {"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListModel plates(kPlateListLayout);
    plates.AppendRows(c.rows);
    RemoveDuplicatePlates(plates);
    EXPECT_EQ(ColumnTexts(plates, kPlateNumberColumn), c.plates);
    EXPECT_EQ(ColumnTexts(plates, kNoteColumn), c.notes);
    std::vector<std::string> numbers;
    for (std::size_t i = 1; i <= c.plates.size(); ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), numbers);
  }
}

// Rows are decided a batch at a time, with the keys of rows ahead looked up
// early: repeats close behind, far behind, next to each other and across
// batches all go, and the first of each key stays in its place.
TEST(ListCommands, RepeatsAtEveryDistanceGoAcrossBatches) {
  ListModel plates(kPlateListLayout);
  std::vector<ListRow> rows;
  std::vector<std::string> firsts;
  std::set<std::string> seen;
  for (int i = 0; i < 20000; ++i) {
    const int key = i % 7 == 0 ? i / 7 : (i * 7919) % 6000;
    rows.push_back(PlateRow("P" + std::to_string(key), "d"));
    if (seen.insert(rows.back().texts[kPlateNumberColumn]).second) firsts.push_back(rows.back().texts[kPlateNumberColumn]);
  }
  plates.AppendRows(rows);
  RemoveDuplicatePlates(plates);
  EXPECT_EQ(ColumnTexts(plates, kPlateNumberColumn), firsts);
}

TEST(ListCommands, AKeptRowKeepsItsIdentityStatusAndColourButLosesItsTick) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({PlateRow("X", "d", true), PlateRow("P", "d", true, kAvailable),
                                         PlateRow("X", "d"), PlateRow("P", "d", false, kTaken), PlateRow("Q", "d")});
  plates.SetCellColour(first + 1, kPlateNumberColumn, kBlack, kGreen, true);  // first P: green
  plates.SetCellColour(first + 3, kPlateNumberColumn, kBlack, kRed, true);    // its repeat: red

  RemoveDuplicatePlates(plates);

  ASSERT_EQ(ColumnTexts(plates, kPlateNumberColumn), (std::vector<std::string>{"X", "P", "Q"}));
  EXPECT_EQ(plates.IdAt(1), first + 1);  // a check worker holding P's id still finds it
  EXPECT_EQ(plates.RowAt(1)->value, kAvailable);
  EXPECT_EQ(plates.PaintColours(1, kPlateNumberColumn), (CellColour{kBlack, kGreen}));
  // Q moved up to where the red repeat of P was shown; it carries no colour.
  EXPECT_EQ(plates.PaintColours(2, kPlateNumberColumn), (CellColour{kBlack, kWhite}));
  EXPECT_EQ(Ticks(plates), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(plates.SetValue(first + 3, kTaken));  // the removed repeat takes no late result
}

}  // namespace
}  // namespace vk
