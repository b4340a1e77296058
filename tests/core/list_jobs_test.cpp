// Long jobs on the lists: while one holds a list, the window shows it working
// there and no other job on that list starts; the end gives everything back,
// also for a control that depends on both lists.

#include <gtest/gtest.h>

#include <vector>

#include "app/commands/filter_command.h"
#include "app/commands/list_jobs.h"
#include "app/commands/plate_file_commands.h"
#include "app/commands/plate_list_commands.h"
#include "fakes/fake_ports.h"
#include "fakes/thread_launchers.h"
#include "lists_test_support.h"
#include "text/encoding.h"

namespace vk {
namespace {

class ListJobs : public testing::Test {
 protected:
  ListJobs() {
    fake_.app->Plates().AppendRows(
        {test::PlateRow(Gbk("粤B00001")), test::PlateRow(Gbk("粤B00001")), test::PlateRow(Gbk("粤B00002"))});
    fake_.app->Segments().Append(test::SegmentRow("D123A0 ~ D132A9", "2019-05-23", true));
  }
  bool ButtonDisabled(WindowButton button) {
    std::lock_guard l(fake_.window->m);
    const std::vector<bool>& changes = fake_.window->buttonChanges[button];
    return !changes.empty() && changes.back();
  }
  // Every item of the plate menu was last set to disabled.
  bool MenuDisabledIs(bool disabled) {
    std::lock_guard l(fake_.window->m);
    for (WindowMenuItem item : kPlateMenuItems) {
      const std::vector<bool>& changes = fake_.window->menuItemChanges[item];
      if (changes.empty() || changes.back() != disabled) return false;
    }
    return true;
  }
  std::string ShownOn(WindowList list) {
    std::lock_guard l(fake_.window->m);
    const std::vector<std::string>& texts = fake_.window->listWork[list];
    return texts.empty() ? "<never shown>" : texts.back();
  }

  test::FakeApp fake_;
  test::HeldJobs jobs_;
};

TEST_F(ListJobs, APlateCommandShowsItsWorkAndKeepsEveryOtherJobOffThePlatesUntilItEnds) {
  RunPlateListCommand(fake_.app, PlateListCommand::RemoveDuplicates);
  ASSERT_EQ(jobs_.Count(), 1u);
  EXPECT_EQ(ShownOn(WindowList::Plates), Gbk("正在去除重复…"));
  EXPECT_TRUE(MenuDisabledIs(true));
  EXPECT_TRUE(ButtonDisabled(WindowButton::ExportUnticked));
  EXPECT_TRUE(ButtonDisabled(WindowButton::FilterPlates));
  EXPECT_FALSE(ButtonDisabled(WindowButton::CollectSegments));

  // A second start of any job on the plates, as a click that came before the
  // window showed the items disabled: nothing starts.
  fake_.fileDialog->answer = "plates.txt";
  RunPlateListCommand(fake_.app, PlateListCommand::RemoveDuplicates);
  RunPlateListCommand(fake_.app, PlateListCommand::DeleteAll);
  ExportPlatesCommand(fake_.app, PlateSelection::Checked);
  ImportPlatesCommand(fake_.app);
  OnFilterPlatesClicked(fake_.app);
  EXPECT_EQ(jobs_.Count(), 1u);
  EXPECT_FALSE(fake_.app->Segments().IsReserved()) << "the filter let go of the segments it could not use";
  EXPECT_EQ(fake_.app->Plates().RowCount(), 3u);

  jobs_.RunToEnd(0);
  EXPECT_EQ(fake_.app->Plates().RowCount(), 2u);
  EXPECT_EQ(ShownOn(WindowList::Plates), "");
  EXPECT_TRUE(MenuDisabledIs(false));
  EXPECT_FALSE(ButtonDisabled(WindowButton::ExportUnticked));
  EXPECT_FALSE(ButtonDisabled(WindowButton::FilterPlates));
  EXPECT_FALSE(fake_.app->Plates().IsReserved());
  EXPECT_TRUE(fake_.log->text.ends_with(Gbk("去除重复：删除1个重复号牌，剩余2个\r\n"))) << GbkToUtf8(fake_.log->text);
}

// "筛选号牌" needs both lists: a collection ending while a plate command still
// runs must not give it back, nor the plate command ending while the
// collection still runs.
TEST_F(ListJobs, TheFilterButtonComesBackOnlyWhenBothListsAreFree) {
  ASSERT_TRUE(StartListJob(fake_.app, ListJobLists::Segments, {}, [](JobEnding&) {}));
  ASSERT_TRUE(StartListJob(fake_.app, ListJobLists::Plates, Gbk("正在删除全部号牌…"), [](JobEnding&) {}));
  EXPECT_FALSE(StartListJob(fake_.app, ListJobLists::SegmentsAndPlates, {}, [](JobEnding&) {}));
  ASSERT_EQ(jobs_.Count(), 2u);
  EXPECT_TRUE(ButtonDisabled(WindowButton::CollectSegments));

  jobs_.RunToEnd(0);  // the collection ends
  EXPECT_FALSE(ButtonDisabled(WindowButton::CollectSegments));
  EXPECT_TRUE(ButtonDisabled(WindowButton::FilterPlates));
  EXPECT_TRUE(MenuDisabledIs(true));

  ASSERT_TRUE(StartListJob(fake_.app, ListJobLists::Segments, {}, [](JobEnding&) {}));
  jobs_.RunToEnd(1);  // the plate command ends, a second collection runs
  EXPECT_TRUE(MenuDisabledIs(false));
  EXPECT_TRUE(ButtonDisabled(WindowButton::FilterPlates));

  jobs_.RunToEnd(2);
  EXPECT_FALSE(ButtonDisabled(WindowButton::FilterPlates));
}

// The filter works on both lists: it shows its work on both and holds both.
TEST_F(ListJobs, TheFilterHoldsAndShowsBothLists) {
  OnFilterPlatesClicked(fake_.app);
  ASSERT_EQ(jobs_.Count(), 1u);
  EXPECT_EQ(ShownOn(WindowList::Segments), Gbk("正在筛选号牌…"));
  EXPECT_EQ(ShownOn(WindowList::Plates), Gbk("正在筛选号牌…"));
  EXPECT_TRUE(MenuDisabledIs(true));
  EXPECT_TRUE(ButtonDisabled(WindowButton::CollectSegments));
  EXPECT_FALSE(StartListJob(fake_.app, ListJobLists::Plates, {}, [](JobEnding&) {}));
  EXPECT_FALSE(StartListJob(fake_.app, ListJobLists::Segments, {}, [](JobEnding&) {}));

  jobs_.RunToEnd(0);
  EXPECT_EQ(ShownOn(WindowList::Segments), "");
  EXPECT_EQ(ShownOn(WindowList::Plates), "");
  EXPECT_TRUE(MenuDisabledIs(false));
  EXPECT_FALSE(ButtonDisabled(WindowButton::CollectSegments));
  EXPECT_FALSE(ButtonDisabled(WindowButton::FilterPlates));
  EXPECT_GT(fake_.app->Plates().RowCount(), 3u);  // the run appended the segment's candidates
}

}  // namespace
}  // namespace vk
