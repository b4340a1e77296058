// The plate list's menu commands as the window runs them: each ends with one
// line in the log that says what it did, also when there was nothing to do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/plate_list_commands.h"
#include "fakes/fake_ports.h"
#include "lists_test_support.h"
#include "text/encoding.h"

namespace vk {
namespace {

using test::PlateRow;

struct Case {
  PlateListCommand command;
  std::vector<ListRow> rows;
  std::size_t rowsLeft;
  const char* line;  // UTF-8
};

ListRow Plate(const char* plate, bool ticked = false) { return PlateRow(Gbk(plate), "2019-05-23", ticked); }

TEST(PlateListCommandLog, EachCommandSaysWhatItDid) {
  const Case cases[] = {
      {PlateListCommand::RemoveDuplicates,
       {Plate("粤B00001"), Plate("粤B00002"), Plate("粤B00001"), Plate("粤B00001")},
       2,
       "去除重复：删除2个重复号牌，剩余2个"},
      {PlateListCommand::RemoveDuplicates, {Plate("粤B00001"), Plate("粤B00002")}, 2, "去除重复：没有重复号牌"},
      {PlateListCommand::RemoveDuplicates, {}, 0, "去除重复：号牌列表是空的"},
      {PlateListCommand::DeleteChecked,
       {Plate("粤B00001", true), Plate("粤B00002"), Plate("粤B00003", true)},
       1,
       "删除选中：删除2个号牌，剩余1个"},
      {PlateListCommand::DeleteChecked, {Plate("粤B00001"), Plate("粤B00002")}, 2, "删除选中：没有勾选的号牌"},
      {PlateListCommand::DeleteChecked, {}, 0, "删除选中：号牌列表是空的"},
      {PlateListCommand::DeleteAll, {Plate("粤B00001"), Plate("粤B00002"), Plate("粤B00003")}, 0,
       "全部删除：删除3个号牌"},
      {PlateListCommand::DeleteAll, {}, 0, "全部删除：号牌列表是空的"},
      {PlateListCommand::SelectAll, {Plate("粤B00001", true), Plate("粤B00002"), Plate("粤B00003")}, 3,
       "全选：勾选全部3个号牌"},
      {PlateListCommand::SelectAll, {}, 0, "全选：号牌列表是空的"},
      {PlateListCommand::Invert, {Plate("粤B00001", true), Plate("粤B00002"), Plate("粤B00003")}, 3,
       "反选：勾选2个号牌，取消勾选1个"},
      {PlateListCommand::Invert, {}, 0, "反选：号牌列表是空的"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::FakeApp fake;
    fake.app->Plates().AppendRows(c.rows);
    RunPlateListCommand(fake.app, c.command);
    // The line comes when the command has finished, alone and whole.
    ASSERT_TRUE(fake.log->WaitForEnding(Gbk(c.line) + "\r\n")) << GbkToUtf8(fake.log->LogText());
    EXPECT_EQ(fake.app->Plates().RowCount(), c.rowsLeft);
    std::lock_guard l(fake.log->m);
    EXPECT_EQ(fake.log->appended.size(), 1u);
  }
}

}  // namespace
}  // namespace vk
