// The list model: row identity, numbering, the colour table's rules, what
// observers hear, and use from several threads at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "lists/list_layouts.h"
#include "lists/list_model.h"
#include "lists/list_reservation.h"
#include "lists_test_support.h"

namespace vk {
namespace {

using test::ColumnTexts;
using test::PlateRow;

TEST(ListModel, AppendedRowsGetFreshIdsAndNumbersThatContinueTheList) {
  ListModel plates(kPlateListLayout);
  RowId first = plates.AppendRows({PlateRow("A"), PlateRow("B")});
  RowId third = plates.Append(PlateRow("C"));
  EXPECT_NE(first, kNoRow);
  EXPECT_EQ(plates.IdAt(1), first + 1);
  EXPECT_EQ(third, first + 2);
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(plates.AppendRows({}), kNoRow);
  // A list without a number column leaves its texts as given.
  ListModel segments(kSegmentListLayout);
  segments.Append(test::SegmentRow("D123A0 ~ D132A9", "2019-05-23", true));
  EXPECT_EQ(ColumnTexts(segments, kSegmentTextColumn), (std::vector<std::string>{"D123A0 ~ D132A9"}));
}

TEST(ListModel, AShownRowCutsLongTextsAndKeepsEverythingElse) {
  ListModel list(kPlateListLayout);
  const std::string huge(5'000'000, '8');
  list.Append(PlateRow(Gbk("粤B1"), huge, true));
  list.SetValue(list.IdAt(0), 3);
  const std::optional<ListRow> shown = list.ShownRowAt(0, 8);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->texts[kPlateNumberColumn], Gbk("粤B1")) << "short texts stay whole";
  EXPECT_EQ(shown->texts[kNoteColumn], "88888888" + Gbk("…"));
  EXPECT_TRUE(shown->checked);
  EXPECT_EQ(shown->value, 3);
  EXPECT_EQ(shown->id, list.IdAt(0));
  EXPECT_EQ(list.RowAt(0)->texts[kNoteColumn].size(), huge.size()) << "the row itself is untouched";
  EXPECT_FALSE(list.ShownRowAt(1, 8));
}

TEST(ListModel, ARowKeepsItsIdentityWhenRowsAboveItGoAndAGoneRowTakesNoWrites) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({PlateRow("A"), PlateRow("B"), PlateRow("C"), PlateRow("D")});
  const RowId b = first + 1, d = first + 3;
  plates.RewriteRows([b](ListRow& row) { return row.id != b; });

  // A worker that held D's id still reaches D, now one row higher.
  ASSERT_EQ(plates.IndexOf(d), std::optional<std::size_t>(2));
  EXPECT_TRUE(plates.SetText(d, kNoteColumn, "ok"));
  EXPECT_TRUE(plates.SetValue(d, kAvailable));
  EXPECT_TRUE(plates.SetCellColour(d, kPlateNumberColumn, kBlack, kGreen, true));
  EXPECT_EQ(plates.RowAt(2)->texts[kNoteColumn], "ok");
  EXPECT_EQ(plates.RowAt(2)->value, kAvailable);
  EXPECT_EQ(plates.PaintColours(2, kPlateNumberColumn)->back, kGreen);

  // The worker of the deleted row B comes late: nothing happens to any row.
  EXPECT_FALSE(plates.IndexOf(b).has_value());
  EXPECT_FALSE(plates.SetText(b, kNoteColumn, "late"));
  EXPECT_FALSE(plates.SetValue(b, kTaken));
  EXPECT_FALSE(plates.SetChecked(b, true));
  EXPECT_FALSE(plates.SetCellColour(b, kPlateNumberColumn, kBlack, kRed, true));
  EXPECT_EQ(plates.Text(b, kPlateNumberColumn), "");
  EXPECT_EQ(ColumnTexts(plates, kNoteColumn), (std::vector<std::string>{"", "", "ok"}));
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1", "2", "3"}));
  // Ids are never given twice, not even after every row went.
  plates.RemoveAllRows();
  EXPECT_GT(plates.Append(PlateRow("E")), d);
}

// The list's own colours in these tests: dark blue text on a pale background,
// so "black" and "own text colour" differ.
constexpr CellColour kOwn{Rgb(0, 0, 128), Rgb(250, 250, 240)};

struct ColourCase {
  const char* name;
  std::vector<CellColour> settings;  // applied to (row 0, column 1) in order, background given
  std::optional<CellColour> painted;  // how (0, 1) is then painted
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }


class CellColourRules : public testing::TestWithParam<ColourCase> {};

TEST_P(CellColourRules, OneEntryPerCellAndNoneForTheListsOwnColours) {
  ListModel plates(kPlateListLayout);
  plates.SetOwnColours(kOwn);
  const RowId id = plates.AppendRows({PlateRow("A"), PlateRow("B")});
  for (const CellColour& c : GetParam().settings) plates.SetCellColour(id, kPlateNumberColumn, c.text, c.back, true);
  EXPECT_EQ(plates.PaintColours(0, kPlateNumberColumn), GetParam().painted);
  // Once colouring has begun, a cell without an entry shows black on the own background.
  EXPECT_EQ(plates.PaintColours(1, kPlateNumberColumn), (CellColour{kBlack, kOwn.back}));
  EXPECT_EQ(plates.PaintColours(0, kNoteColumn), (CellColour{kBlack, kOwn.back}));
}

INSTANTIATE_TEST_SUITE_P(
    ListModel, CellColourRules,
    testing::Values(ColourCase{"OneColouring", {{kBlack, kGrey}}, CellColour{kBlack, kGrey}},
                    ColourCase{"TheSecondColourReplacesTheFirst", {{kBlack, kGrey}, {kBlack, kGreen}},
                               CellColour{kBlack, kGreen}},
                    // An entry in the list's own colours goes; the cell is then painted as one without.
                    ColourCase{"OwnColoursRemoveTheEntry", {{kBlack, kGrey}, kOwn}, CellColour{kBlack, kOwn.back}},
                    ColourCase{"OwnColoursOnAFreshCell", {kOwn}, CellColour{kBlack, kOwn.back}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListModel, ColouringWithoutTheGivenBackgroundKeepsTheListsOwn) {
  ListModel plates(kPlateListLayout);
  plates.SetOwnColours(kOwn);
  const RowId id = plates.Append(PlateRow("A"));
  plates.SetCellColour(id, kPlateNumberColumn, kRed, kGreen, false);
  EXPECT_EQ(plates.PaintColours(0, kPlateNumberColumn), (CellColour{kRed, kOwn.back}));
  EXPECT_FALSE(plates.SetCellColour(id, 3, kRed, kGreen, true));  // no such column
}

TEST(ListModel, BeforeAnyColouringAndAfterClearingTheViewPaintsItsOwnWay) {
  ListModel plates(kPlateListLayout);
  const RowId id = plates.Append(PlateRow("A"));
  EXPECT_FALSE(plates.PaintColours(0, kPlateNumberColumn).has_value());
  plates.SetCellColour(id, kPlateNumberColumn, kBlack, kGreen, true);
  plates.ClearCellColours();
  EXPECT_FALSE(plates.PaintColours(0, kPlateNumberColumn).has_value());
  // The next colouring starts again from an empty table.
  plates.SetCellColour(id, kNoteColumn, kBlack, kRed, true);
  EXPECT_EQ(plates.PaintColours(0, kPlateNumberColumn), (CellColour{kBlack, kWhite}));
  EXPECT_EQ(plates.PaintColours(0, kNoteColumn), (CellColour{kBlack, kRed}));
}

TEST(ListModel, ObserversHearAppendsChangesAndRemovalsWithTheirPositions) {
  ListModel plates(kPlateListLayout);
  test::ListWatcher watcher(plates);
  const RowId first = plates.AppendRows({PlateRow("A"), PlateRow("B"), PlateRow("C")});
  plates.SetChecked(first + 2, true);
  plates.RewriteRows([](ListRow& row) { return !row.checked; });
  plates.Append(PlateRow("D"));

  using Kind = ListChange::Kind;
  std::vector<ListChange> changes = watcher.Changes();
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].kind, Kind::Appended);
  EXPECT_EQ(changes[0].first, 0u);
  EXPECT_EQ(changes[0].count, 3u);
  EXPECT_EQ(changes[1].kind, Kind::Changed);
  EXPECT_EQ(changes[1].first, 2u);
  EXPECT_EQ(changes[2].kind, Kind::Removed);
  EXPECT_GT(changes[2].generation, changes[1].generation);
  EXPECT_EQ(changes[3].kind, Kind::Appended);
  EXPECT_EQ(changes[3].first, 2u);
  EXPECT_EQ(plates.Shape().generation, changes[2].generation);
}

// A rewrite whose keep throws part way (after rewriting and dropping rows
// before it) leaves the list exactly as it was and tells no one.
TEST(ListModel, ARewriteThatThrowsLeavesTheListAsItWasAndDoesNotThrow) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({PlateRow("A", "a", true), PlateRow("B", "b", false, kAvailable),
                                         PlateRow("C", "c", true), PlateRow("D", "d")});
  plates.SetCellColour(first + 3, kPlateNumberColumn, kBlack, kGreen, true);
  auto snapshot = [&plates] {
    std::vector<ListRow> rows;
    plates.ForEachRow([&rows](const ListRow& row) { rows.push_back(row); });
    return rows;
  };
  const std::vector<ListRow> before = snapshot();
  const ListShape shapeBefore = plates.Shape();
  test::ListWatcher watcher(plates);

  std::size_t dropped = 99;
  EXPECT_NO_THROW(dropped = plates.RewriteRows([](ListRow& row) {
    if (row.texts[kPlateNumberColumn] == "D") throw std::out_of_range("keep failed");
    row.texts[kNoteColumn] = "rewritten";
    row.checked = !row.checked;
    return row.texts[kPlateNumberColumn] != "A";  // A is dropped before the throw
  }));

  EXPECT_EQ(dropped, 0u);
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(plates.Shape().generation, shapeBefore.generation);
  EXPECT_EQ(plates.PaintColours(3, kPlateNumberColumn), (CellColour{kBlack, kGreen}));
  EXPECT_TRUE(watcher.Changes().empty());
  // The list still works: the next rewrite goes through.
  EXPECT_EQ(plates.RewriteRows([](ListRow& row) { return !row.checked; }), 2u);
  EXPECT_EQ(ColumnTexts(plates, kPlateNumberColumn), (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1", "2"}));
}

// keep decides with the list's lock let go, so others change the list while
// it runs; the rewrite then applies exactly its own decisions to the rows as
// they are by then. Here another thread changes the list while keep is at C
// (after deciding A and B, before D and E): it colours A, sets A's status and
// note, removes B (which keep kept), writes E's status and appends F.
TEST(ListModel, ARewriteAppliesItsDecisionsToTheRowsAsTheyAreWhenItEnds) {
  ListModel plates(kPlateListLayout);
  const RowId a = plates.AppendRows({PlateRow("A", "a", true), PlateRow("B", "b", true), PlateRow("C", "c"),
                                     PlateRow("D", "drop", true), PlateRow("E", "e", true)});
  const RowId b = a + 1, e = a + 4;
  test::ListWatcher watcher(plates);
  std::thread other;
  std::mutex mutex;
  std::condition_variable changed;
  bool changesDone = false;
  bool changedWhileDeciding = false;
  auto changeTheList = [&] {
    plates.SetCellColour(a, kPlateNumberColumn, kBlack, kGreen, true);
    plates.SetValue(a, kTaken);
    plates.SetText(a, kNoteColumn, "worker");
    plates.RewriteRows([b](ListRow& row) { return row.id != b; });
    plates.SetValue(e, kAvailable);
    plates.Append(PlateRow("F", "drop", true));
    std::lock_guard lock(mutex);
    changesDone = true;
    changed.notify_all();
  };
  // Every kept row is unticked and its note marked; rows noted "drop" go.
  const std::size_t dropped = plates.RewriteRows([&](ListRow& row) {
    if (row.texts[kPlateNumberColumn] == "C" && !other.joinable()) {
      other = std::thread(changeTheList);
      std::unique_lock lock(mutex);
      changedWhileDeciding = changed.wait_for(lock, std::chrono::seconds(30), [&] { return changesDone; });
    }
    if (row.texts[kNoteColumn] == "drop") return false;
    row.texts[kNoteColumn] += "!";
    row.checked = false;
    return true;
  });
  other.join();

  ASSERT_TRUE(changedWhileDeciding) << "the list stayed locked while keep decided";
  EXPECT_EQ(dropped, 1u) << "D; B went meanwhile, not by this rewrite";
  EXPECT_EQ(ColumnTexts(plates, kPlateNumberColumn), (std::vector<std::string>{"A", "C", "E", "F"}));
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1", "2", "3", "4"}));
  // A: keep's note and tick (the fields it changed), the other thread's colour and status.
  EXPECT_EQ(plates.RowAt(0)->texts[kNoteColumn], "a!");
  EXPECT_FALSE(plates.RowAt(0)->checked);
  EXPECT_EQ(plates.RowAt(0)->value, kTaken);
  EXPECT_EQ(plates.PaintColours(0, kPlateNumberColumn), (CellColour{kBlack, kGreen}));
  // E was copied before the change and decided after it: its status stays.
  EXPECT_EQ(plates.RowAt(2)->texts[kNoteColumn], "e!");
  EXPECT_EQ(plates.RowAt(2)->value, kAvailable);
  // F came after the rewrite began: keep never saw it, so it stays as appended.
  EXPECT_EQ(plates.RowAt(3)->texts[kNoteColumn], "drop");
  EXPECT_TRUE(plates.RowAt(3)->checked);
  EXPECT_FALSE(plates.IndexOf(b).has_value());
  const std::vector<ListChange> changes = watcher.Changes();
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().kind, ListChange::Kind::Removed);
  EXPECT_EQ(changes.back().generation, plates.Shape().generation);
}

// The number column is the row's position however the row is read; it is
// made, not stored, so a removal renumbers every row after it at once, and
// nobody can write it.
TEST(ListModel, TheNumberColumnIsThePositionWhereverTheRowIsRead) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({PlateRow("A"), PlateRow("B"), PlateRow("C"), PlateRow("D"), PlateRow("E")});
  const RowId c = first + 2;
  plates.RewriteRows([](ListRow& row) { return row.texts[kPlateNumberColumn] != "B"; });

  EXPECT_EQ(plates.Text(c, kRowNumberColumn), "2");
  EXPECT_EQ(plates.Row(c)->texts[kRowNumberColumn], "2");
  EXPECT_EQ(plates.RowAt(1)->texts[kRowNumberColumn], "2");
  EXPECT_EQ(plates.ShownRowAt(1, 256)->texts[kRowNumberColumn], "2");
  std::vector<std::string> visited;
  plates.VisitRowsAfter(c, 2, [&](const ListRow& row) { visited.push_back(row.texts[kRowNumberColumn]); });
  EXPECT_EQ(visited, (std::vector<std::string>{"3", "4"}));
  std::vector<std::string> seenByKeep;
  plates.RewriteRows([&](ListRow& row) {
    seenByKeep.push_back(row.texts[kRowNumberColumn]);
    row.texts[kRowNumberColumn] = "99";  // goes nowhere
    return true;
  });
  EXPECT_EQ(seenByKeep, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_FALSE(plates.SetText(c, kRowNumberColumn, "7"));
  EXPECT_EQ(ColumnTexts(plates, kRowNumberColumn), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// A list keeps short texts inside its rows and longer ones apart. Every text
// comes back whole, whatever its length, on either side of the boundary
// between the two, when it moves with its row, is written over or rewritten.
TEST(ListModel, TextsOfAnyLengthComeBackWhole) {
  const std::string gbk14 = Gbk("京粤沪苏浙鲁豫");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"Empty", ""},
      {"OneByte", "A"},
      {"FourteenBytesOfGbk", gbk14},
      {"FifteenBytes", gbk14 + "A"},
      {"SixteenBytesOfGbk", gbk14 + Gbk("京")},
      {"ALoneLeadByteAsTheFifteenthByte", std::string(14, 'A') + "\xBE"},
      {"NulBytes", std::string("A\0B\0", 4)},
      {"TheLongestImportedLine", std::string(32, '8')},
      {"Long", std::string(100000, 'x') + Gbk("京")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListModel plates(kPlateListLayout);
    const RowId first = plates.AppendRows({PlateRow("gone", c.text), PlateRow(c.text, c.text), PlateRow("X", "x")});
    plates.RewriteRows([](ListRow& row) { return row.texts[kPlateNumberColumn] != "gone"; });  // the rows move up
    EXPECT_EQ(plates.Text(first + 1, kPlateNumberColumn), c.text);
    EXPECT_EQ(plates.RowAt(0)->texts[kNoteColumn], c.text);
    EXPECT_EQ(plates.ShownRowAt(0, c.text.size())->texts[kNoteColumn], c.text);

    EXPECT_TRUE(plates.SetText(first + 1, kNoteColumn, "short"));
    EXPECT_TRUE(plates.SetText(first + 2, kNoteColumn, c.text));
    EXPECT_EQ(ColumnTexts(plates, kNoteColumn), (std::vector<std::string>{"short", c.text}));
    plates.RewriteRows([&c](ListRow& row) {
      row.texts[kNoteColumn] = row.texts[kNoteColumn] == "short" ? c.text : c.text + c.text;
      return true;
    });
    EXPECT_EQ(ColumnTexts(plates, kNoteColumn), (std::vector<std::string>{c.text, c.text + c.text}));
    EXPECT_EQ(ColumnTexts(plates, kPlateNumberColumn), (std::vector<std::string>{c.text, "X"}));
  }
}

// A list keeps its rows in chunks: the first grows while it is the only one,
// later ones are added whole. Rows keep their texts (long ones in blocks of
// their own), ticks and order across the growth and the chunk boundaries,
// when rows above them go, and when the list is emptied and filled again.
TEST(ListModel, RowsStayWholeAcrossItsChunksWhenItGrowsShrinksAndFillsAgain) {
  constexpr int kRows = 100000;  // past two full chunks
  const std::string longNote(40, 'n');
  auto plate = [](int i) { return "P" + IntToText(i); };
  auto fill = [&](ListModel& plates) {
    std::vector<ListRow> batch;
    for (int i = 0; i < kRows; ++i) {
      batch.push_back(PlateRow(plate(i), i % 7 == 0 ? longNote + IntToText(i) : "", i % 3 == 0));
      if (batch.size() == 999 || i + 1 == kRows) {
        plates.AppendRows(batch);
        batch.clear();
      }
    }
  };
  auto expectRow = [&](const ListModel& plates, std::size_t index, int i) {
    SCOPED_TRACE(index);
    const std::optional<ListRow> row = plates.RowAt(index);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->texts[kPlateNumberColumn], plate(i));
    EXPECT_EQ(row->texts[kNoteColumn], i % 7 == 0 ? longNote + IntToText(i) : "");
    EXPECT_EQ(row->checked, i % 3 == 0);
    EXPECT_EQ(row->texts[kRowNumberColumn], IntToText(static_cast<long long>(index + 1)));
  };
  ListModel plates(kPlateListLayout);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    fill(plates);
    ASSERT_EQ(plates.RowCount(), static_cast<std::size_t>(kRows));
    for (int i : {0, 1023, 1024, 32767, 32768, 43689, 43690, 43691, 87380, kRows - 1}) expectRow(plates, i, i);
    // Every row with an odd number goes: row 2k is now at k.
    plates.RewriteRows([](ListRow& row) { return (TextToInt(std::string_view(row.texts[kPlateNumberColumn]).substr(1)) & 1) == 0; });
    ASSERT_EQ(plates.RowCount(), static_cast<std::size_t>(kRows / 2));
    for (int k : {0, 21845, 21846, 43690, kRows / 2 - 1}) expectRow(plates, k, 2 * k);
    plates.RemoveAllRows();
    EXPECT_EQ(plates.RowCount(), 0u);
  }
}

// The window ticks by position, as its view last showed the list. Once rows
// went away (a worker emptied and refilled the list, or deleted rows) that
// position names another row, so the tick is refused in the same step that
// would set it.
TEST(ListModel, ATickByPositionIsRefusedOnceRowsWentAwaySinceTheViewLooked) {
  ListModel plates(kPlateListLayout);
  plates.AppendRows({PlateRow("A"), PlateRow("B")});
  const std::uint64_t shown = plates.Shape().generation;
  EXPECT_TRUE(plates.SetCheckedAt(1, shown, true));
  plates.Append(PlateRow("C"));  // appends leave positions as they were
  EXPECT_TRUE(plates.SetCheckedAt(2, shown, true));
  EXPECT_FALSE(plates.SetCheckedAt(3, shown, true));  // no such row
  EXPECT_TRUE(plates.SetCheckedAt(1, shown, false));

  // A collector empties and refills the list between the view's look and the click.
  plates.RemoveAllRows();
  plates.AppendRows({PlateRow("X"), PlateRow("Y"), PlateRow("Z")});
  test::ListWatcher watcher(plates);
  EXPECT_FALSE(plates.SetCheckedAt(1, shown, true));
  EXPECT_EQ(plates.RowAt(1)->checked, false);
  EXPECT_TRUE(watcher.Changes().empty());

  // Once the view has caught up, its positions count again.
  const std::uint64_t caughtUp = plates.Shape().generation;
  EXPECT_NE(caughtUp, shown);
  EXPECT_TRUE(plates.SetCheckedAt(1, caughtUp, true));
  EXPECT_EQ(plates.RowAt(1)->checked, true);
  ASSERT_EQ(watcher.Changes().size(), 1u);
  EXPECT_EQ(watcher.Changes()[0].kind, ListChange::Kind::Changed);
  EXPECT_EQ(watcher.Changes()[0].first, 1u);
}

// A long walk (an export) goes batch by batch and lets go of the list in
// between, so the window and the workers use it meanwhile; the walk then goes
// on after the last row it saw, wherever that row now is or even if it went.
TEST(ListModel, AWalkInBatchesGoesOnAfterTheLastRowItSaw) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({PlateRow("A"), PlateRow("B"), PlateRow("C"), PlateRow("D"), PlateRow("E")});
  std::vector<std::string> seen;
  auto visit = [&seen](const ListRow& row) { seen.push_back(row.texts[kPlateNumberColumn]); };

  RowId at = plates.VisitRowsAfter(kNoRow, 2, visit);
  EXPECT_EQ(at, first + 1);
  // Between two batches the list is free: rows go (the last one seen among
  // them) and one is appended.
  plates.RewriteRows([](ListRow& row) { return row.texts[kPlateNumberColumn] != "B" && row.texts[kPlateNumberColumn] != "C"; });
  plates.Append(PlateRow("F"));
  at = plates.VisitRowsAfter(at, 2, visit);
  EXPECT_EQ(at, first + 4);
  at = plates.VisitRowsAfter(at, 2, visit);
  EXPECT_EQ(at, first + 5);
  EXPECT_EQ(plates.VisitRowsAfter(at, 2, visit), kNoRow);
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "D", "E", "F"}));
  EXPECT_EQ(ListModel(kPlateListLayout).VisitRowsAfter(kNoRow, 2, visit), kNoRow);
}

TEST(ListModel, AReservationIsHeldByOneJobAtATime) {
  ListModel segments(kSegmentListLayout);
  {
    ListReservation filter(segments);
    ASSERT_TRUE(filter.Held());
    ListReservation collection(segments);
    EXPECT_FALSE(collection.Held());
    EXPECT_TRUE(segments.IsReserved());
  }
  EXPECT_FALSE(segments.IsReserved());
  EXPECT_TRUE(ListReservation(segments).Held());
}

// Appending workers, a worker writing to rows by id, and the window thread
// deleting ticked rows, all at once: the list stays whole (every appended row
// is there unless deleted, numbers match positions, ids grow along the list).
TEST(ListModel, StaysWholeUnderAppendsWritesAndDeletionsFromSeveralThreads) {
  ListModel plates(kPlateListLayout);
  constexpr int kWriters = 3, kBatches = 200, kBatch = 20;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&plates, w] {
      for (int b = 0; b < kBatches; ++b) {
        std::vector<ListRow> rows;
        // Every other row is ticked, so the deleter finds work.
        for (int i = 0; i < kBatch; ++i) rows.push_back(PlateRow(IntToText(w * 100000 + b * kBatch + i), "", i % 2 == 0));
        plates.AppendRows(std::move(rows));
      }
    });
  }
  threads.emplace_back([&plates] {
    for (int round = 0; round < 200; ++round) {
      for (RowId id : plates.Ids()) plates.SetCellColour(id, kPlateNumberColumn, kBlack, kGreen, true);
    }
  });
  std::size_t deleted = 0;
  for (int round = 0; round < 100; ++round) deleted += plates.RewriteRows([](ListRow& row) { return !row.checked; });
  for (std::thread& t : threads) t.join();
  deleted += plates.RewriteRows([](ListRow& row) { return !row.checked; });

  EXPECT_EQ(plates.RowCount() + deleted, std::size_t(kWriters * kBatches * kBatch));
  EXPECT_EQ(plates.RowCount(), std::size_t(kWriters * kBatches * kBatch / 2));
  std::vector<RowId> ids = plates.Ids();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  std::vector<std::string> numbers = ColumnTexts(plates, kRowNumberColumn);
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], IntToText(static_cast<long long>(i) + 1));
}

}  // namespace
}  // namespace vk
