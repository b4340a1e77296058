// "撤销" on the plate list: the last "删除选中", "全部删除" or "去除重复" comes
// back as it was — its rows in their places with their ticks, notes, results
// and colours — through the list's usual notices; "全部删除" of results asks.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/plate_list_commands.h"
#include "fakes/fake_ports.h"
#include "lists/list_layouts.h"
#include "lists/list_undo.h"
#include "plate_job_support.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::FillPlates;
using Plate = test::ResultRow;

// Ticked, repeated, padded, with every result a check leaves.
const std::vector<Plate> kPlates = {
    {"粤B00001", "2019-05-23", true, kAvailable, kGreen},  {" 粤B00002", "a|b", false, kTaken, kRed},
    {"粤B00001", "2019-05-23", true, kNoAnswer, kBlue},    {"粤B00003", "Err.失败", false, kNoAnswer, kGrey},
    {"粤B00004", "", true, kNoAnswer, kWhite},
};

std::vector<ListRow> Rows(const ListModel& list) {
  std::vector<ListRow> rows;
  list.ForEachRow([&rows](const ListRow& row) { rows.push_back(row); });
  return rows;
}

class PlateUndo : public testing::Test {
 protected:
  // Runs command as the window does and waits until its job has ended.
  void Run(PlateListCommand command) {
    test::RunPlateJob(fake_, [&] { RunPlateListCommand(fake_.app, command); });
  }
  std::string LastLine() { return test::LastLogLine(fake_); }
  ListModel& Plates() { return fake_.app->Plates(); }

  test::FakeApp fake_;
};

TEST_F(PlateUndo, EachCommandComesBackWithItsRowsInPlaceAndTheirTicksNotesResultsAndColours) {
  struct Case {
    PlateListCommand command;
    std::size_t rowsLeft;
    const char* undone;  // the log line of the undo
  } cases[] = {
      {PlateListCommand::DeleteChecked, 4, "撤销删除选中：放回3个号牌，共7个"},
      {PlateListCommand::DeleteAll, 0, "撤销全部删除：放回7个号牌，共7个"},
      // Keeps five, unticks them, trims the padded plate and cuts its note at "|".
      {PlateListCommand::RemoveDuplicates, 5, "撤销去除重复：放回2个号牌，共7个"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undone);
    fake_.app->Plates().RemoveAllRows();
    fake_.app->Plates().ClearCellColours();
    FillPlates(Plates(), kPlates);
    Plates().Append(test::PlateRow(Gbk("粤B00005")));  // plain rows between the others
    Plates().Append(test::PlateRow(Gbk("粤B00001"), Gbk("2019-05-23")));
    fake_.messages->answer = kAnswerYes;
    const std::vector<ListRow> before = Rows(Plates());

    Run(c.command);
    ASSERT_EQ(Plates().RowCount(), c.rowsLeft);
    const std::vector<RowId> kept = Plates().Ids();
    // A check started since clears every colour and colours anew; the undo
    // still gives back what the removed rows showed.
    Plates().ClearCellColours();
    for (RowId id : kept) Plates().SetCellColour(id, kPlateNumberColumn, kBlack, kGrey, true);
    Run(PlateListCommand::Undo);
    EXPECT_EQ(LastLine(), c.undone);
    EXPECT_EQ(Rows(Plates()).size(), before.size());
    // Removed rows are back as they were; the kept rows keep what came since.
    const std::vector<ListRow> after = Rows(Plates());
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(after[i].id, before[i].id);
      EXPECT_EQ(after[i].texts, before[i].texts);
      EXPECT_EQ(after[i].checked, before[i].checked);
      EXPECT_EQ(after[i].value, before[i].value);
      if (std::find(kept.begin(), kept.end(), after[i].id) == kept.end()) {
        EXPECT_EQ(after[i].colours, before[i].colours) << "a removed row came back with its colours";
      }
    }
    Run(PlateListCommand::Undo);
    EXPECT_EQ(LastLine(), "撤销：没有可以撤销的操作") << "one level";
  }
}

TEST_F(PlateUndo, RestoresTheColoursOfEveryRowWhenNothingCameBetween) {
  for (PlateListCommand command :
       {PlateListCommand::DeleteChecked, PlateListCommand::DeleteAll, PlateListCommand::RemoveDuplicates}) {
    Plates().RemoveAllRows();
    Plates().ClearCellColours();
    FillPlates(Plates(), kPlates);
    fake_.messages->answer = kAnswerYes;
    const std::vector<ListRow> before = Rows(Plates());
    Run(command);
    Run(PlateListCommand::Undo);
    EXPECT_EQ(Rows(Plates()), before) << LastLine();
    // The uncoloured row is painted as it was among coloured ones.
    EXPECT_TRUE(Plates().PaintColours(4, kPlateNumberColumn).has_value()) << LastLine();
  }
}

TEST_F(PlateUndo, RowsAppendedSinceStayAtTheEndAndARemovalSinceMakesItStale) {
  FillPlates(Plates(), kPlates);
  Run(PlateListCommand::DeleteChecked);
  Plates().Append(test::PlateRow(Gbk("粤B00009")));  // a filter or an import adds rows
  Run(PlateListCommand::Undo);
  EXPECT_EQ(LastLine(), "撤销删除选中：放回3个号牌，共6个");
  const std::vector<std::string> plates = test::ColumnTexts(Plates(), kPlateNumberColumn);
  ASSERT_EQ(plates.size(), 6u);
  EXPECT_EQ(GbkToUtf8(plates[0]), "粤B00001");
  EXPECT_EQ(GbkToUtf8(plates[4]), "粤B00004");
  EXPECT_EQ(GbkToUtf8(plates[5]), "粤B00009");

  Run(PlateListCommand::DeleteChecked);
  ListUndo other;
  Plates().RewriteRows([](ListRow& row) { return row.texts[kPlateNumberColumn] != Gbk("粤B00009"); }, &other);
  Run(PlateListCommand::Undo);
  EXPECT_EQ(LastLine(), "撤销删除选中：号牌列表之后又有删除或排序，无法撤销");
  EXPECT_EQ(Plates().RowCount(), 2u);
}

// A command that removed nothing (nothing ticked, no repeat)
// leaves the way back from the one before it.
TEST_F(PlateUndo, ACommandThatRemovedNothingKeepsTheUndoOfTheOneBefore) {
  for (PlateListCommand idle : {PlateListCommand::DeleteChecked, PlateListCommand::RemoveDuplicates}) {
    SCOPED_TRACE(static_cast<int>(idle));
    Plates().RemoveAllRows();
    FillPlates(Plates(), kPlates);
    Run(PlateListCommand::DeleteChecked);  // 3 ticked rows go; no tick and no repeat is left
    Run(idle);
    Run(PlateListCommand::Undo);
    EXPECT_EQ(LastLine(), "撤销删除选中：放回3个号牌，共5个");
  }
}

TEST_F(PlateUndo, DeleteAllAsksFirstOnlyWhenTheListHoldsResults) {
  Plates().AppendRows({test::PlateRow(Gbk("粤B00001")), test::PlateRow(Gbk("粤B00002"))});
  Run(PlateListCommand::DeleteAll);
  EXPECT_TRUE(fake_.messages->shown.empty()) << "no result, no question";
  EXPECT_EQ(Plates().RowCount(), 0u);

  FillPlates(Plates(), {kPlates[3]});  // one failed row is a result too
  fake_.messages->answer = kAnswerNo;
  Run(PlateListCommand::DeleteAll);
  ASSERT_EQ(fake_.messages->shown.size(), 1u);
  EXPECT_EQ(fake_.messages->shown[0].buttons, kButtonsYesNo);
  EXPECT_NE(GbkToUtf8(fake_.messages->shown[0].text).find("确定要全部删除吗？"), std::string::npos);
  EXPECT_EQ(LastLine(), "全部删除：已取消");
  EXPECT_EQ(Plates().RowCount(), 1u);
  fake_.messages->answer = kAnswerYes;
  Run(PlateListCommand::DeleteAll);
  EXPECT_EQ(Plates().RowCount(), 0u);
}

TEST(ListUndoNotices, TheUndoTellsObserversAsAnyOtherChange) {
  ListModel plates(kPlateListLayout);
  FillPlates(plates, kPlates);
  test::ListWatcher watcher(plates);
  ListUndo undo;
  // Rows coming back after the last one are appended; between others, every position is new.
  plates.RemoveAllRows(&undo);
  ASSERT_TRUE(plates.Undo(undo));
  plates.RewriteRows([](ListRow& row) { return !row.checked; }, &undo);
  const std::uint64_t generation = plates.Shape().generation;
  ASSERT_TRUE(plates.Undo(undo));
  EXPECT_FALSE(plates.Undo(undo)) << "emptied";
  const std::vector<ListChange> changes = watcher.Changes();
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].kind, ListChange::Kind::Removed);
  EXPECT_EQ(changes[1].kind, ListChange::Kind::Appended);
  EXPECT_EQ(changes[1].first, 0u);
  EXPECT_EQ(changes[1].count, kPlates.size());
  EXPECT_EQ(changes[2].kind, ListChange::Kind::Removed);
  EXPECT_EQ(changes[3].kind, ListChange::Kind::Removed);
  EXPECT_GT(changes[3].generation, generation);
}

}  // namespace
}  // namespace vk
