// Exports of the plate list: which rows, the file's bytes, its name, and what
// the user is told when the write works and when it does not.

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "fakes/fake_ports.h"
#include "lists/plate_file.h"
#include "app/commands/plate_file_commands.h"
#include "lists_test_support.h"

namespace vk {
namespace {

using test::PlateRow;

// The export reads the list a batch at a time; every row is met once, across
// the batches' seams too.
TEST(PlateFileText, ManyRowsComeOutInListOrderEachOnce) {
  ListModel plates(kPlateListLayout);
  std::vector<ListRow> rows;
  std::string expected;
  for (int i = 0; i < 10000; ++i) {
    rows.push_back(PlateRow("A" + std::to_string(i), "", false, i % 3 == 0 ? kAvailable : kNoAnswer));
    if (i % 3 == 0) expected += "A" + std::to_string(i) + "\r\n";
  }
  plates.AppendRows(std::move(rows));
  EXPECT_EQ(PlateFileText(plates, PlateSelection::Available), expected);
}

TEST(PlateFileText, EachExportTakesItsOwnRows) {
  ListModel plates(kPlateListLayout);
  const std::string jing = Gbk("京");
  plates.AppendRows({PlateRow(jing + "A10001", "", true, kNoAnswer), PlateRow(jing + "A10002", "", false, kAvailable),
                     PlateRow(jing + "A10003", "", true, kTaken), PlateRow(jing + "A10004", "", false, 7),
                     PlateRow(jing + "A10005", "", true, kAvailable)});
  struct Case {
    PlateSelection selection;
    std::vector<int> rows;  // 1-based plates expected, in order
  };
  const Case cases[] = {
      {PlateSelection::Checked, {1, 3, 5}},
      {PlateSelection::Available, {2, 5}},
      {PlateSelection::Failed, {1, 4}},  // neither Available nor Taken, never queried included
      {PlateSelection::All, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (int n : c.rows) expected += jing + "A1000" + std::to_string(n) + "\r\n";
    EXPECT_EQ(PlateFileText(plates, c.selection), expected) << static_cast<int>(c.selection);
  }
  EXPECT_EQ(PlateFileText(ListModel(kPlateListLayout), PlateSelection::All), "");
}

class PlateExport : public testing::Test {
 protected:
  PlateExport() {
    App& app = *fake_.app;
    app.Plates().AppendRows({PlateRow(Gbk("粤B12345"), "", true, kAvailable), PlateRow(Gbk("粤B12346"), "", false),
                             PlateRow(Gbk("粤B12347"), "", true, kTaken)});
  }
  std::string FileBytes(const std::string& path) {
    std::string bytes;
    return fake_.files->ReadWholeFile(path, bytes) ? bytes : "<not written>";
  }
  const test::ShownMessage& OnlyMessage() {
    EXPECT_EQ(fake_.messages->shown.size(), 1u);
    return fake_.messages->shown.at(0);
  }

  test::FakeApp fake_;
};

TEST_F(PlateExport, TickedRowsGoToTheChosenFileAsGbkLinesAndTheNoticeNamesTheFileWritten) {
  const std::string written = "exports/选中.txt";
  fake_.fileDialog->answer = written;
  ExportPlatesCommand(fake_.app, PlateSelection::Checked);
  ASSERT_TRUE(fake_.messages->WaitForMessages(1));

  EXPECT_EQ(FileBytes(written), Gbk("粤B12345\r\n粤B12347\r\n"));
  // As a file the user named: a link or a FIFO is written through, never replaced.
  EXPECT_EQ(fake_.files->outputs, std::vector<std::string>{written});
  EXPECT_EQ(FileBytes(written), "\xD4\xC1" "B12345\r\n\xD4\xC1" "B12347\r\n");  // the GBK bytes of 粤
  EXPECT_EQ(fake_.fileDialog->modes, std::vector<FileDialogMode>{FileDialogMode::Save});
  EXPECT_EQ(fake_.fileDialog->lastFilter, Gbk("文本文件（*.txt）|*.txt"));
  EXPECT_EQ(fake_.fileDialog->lastExtension, ".txt");
  const test::ShownMessage& shown = OnlyMessage();
  EXPECT_EQ(shown.text, Gbk("已导出到>") + Utf8ToGbk(written));
  EXPECT_EQ(shown.icon, kIconInformation);
  EXPECT_EQ(shown.title, Gbk("温馨提示："));
  EXPECT_TRUE(shown.owned);
  EXPECT_NE(fake_.log->text.find(Gbk("导出完成：2个号牌已写入>") + Utf8ToGbk(written)), std::string::npos)
      << GbkToUtf8(fake_.log->text);
}

// The dialog gives a typed name without an extension its ".txt" before it
// asks whether to replace an existing file; what it returns is the name the
// user confirmed, and no other file may be written.
TEST_F(PlateExport, ExactlyTheFileTheDialogReturnedIsWrittenAndNamed) {
  const std::string names[] = {"exports/plates.TXT", "exports/plates.txt.bak", "exports/plates", "号牌/全部.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fake_.files->files.clear();
    fake_.messages->shown.clear();
    fake_.fileDialog->answer = name;
    ExportPlatesCommand(fake_.app, PlateSelection::Checked);
    ASSERT_TRUE(fake_.messages->WaitForMessages(1));
    ASSERT_EQ(fake_.files->files.size(), 1u);
    EXPECT_EQ(fake_.files->files.begin()->first, name);
    EXPECT_EQ(FileBytes(name), Gbk("粤B12345\r\n粤B12347\r\n"));
    EXPECT_EQ(OnlyMessage().text, Gbk("已导出到>") + Utf8ToGbk(name));
  }
}

TEST_F(PlateExport, StatusExportsReplaceTheFile) {
  const std::string path = "exports/out.txt";
  fake_.files->files[path] = "older and longer content\r\n";
  struct Case {
    PlateSelection selection;
    std::string expected;
  };
  const Case cases[] = {{PlateSelection::Available, Gbk("粤B12345\r\n")},
                        {PlateSelection::Failed, Gbk("粤B12346\r\n")}};
  std::size_t messages = 0;
  for (const Case& c : cases) {
    fake_.fileDialog->answer = path;
    ExportPlatesCommand(fake_.app, c.selection);
    ASSERT_TRUE(fake_.messages->WaitForMessages(++messages));
    EXPECT_EQ(FileBytes(path), c.expected);
    EXPECT_EQ(fake_.messages->shown.back().text, Gbk("已导出到>") + Utf8ToGbk(path));
  }
}

TEST_F(PlateExport, NoMatchingRowWritesAnEmptyFile) {
  fake_.app->Plates().SetAllChecked(false);
  fake_.fileDialog->answer = "exports/none.txt";
  ExportPlatesCommand(fake_.app, PlateSelection::Checked);
  ASSERT_TRUE(fake_.messages->WaitForMessages(1));
  EXPECT_EQ(FileBytes("exports/none.txt"), "");
  EXPECT_EQ(OnlyMessage().icon, kIconInformation);
  EXPECT_NE(fake_.log->text.find(Gbk("导出完成：0个号牌已写入")), std::string::npos);
}

TEST_F(PlateExport, CancellingTheDialogWritesAndSaysNothing) {
  fake_.fileDialog->answer.clear();
  ExportPlatesCommand(fake_.app, PlateSelection::Checked);
  ExportPlatesCommand(fake_.app, PlateSelection::Available);
  EXPECT_EQ(fake_.fileDialog->modes.size(), 2u);
  EXPECT_TRUE(fake_.messages->shown.empty());
  EXPECT_TRUE(fake_.files->files.empty());
}

TEST_F(PlateExport, AFailedWriteIsReportedAsAnErrorNotAsExported) {
  const std::string chosen = "read-only/plates.txt";
  fake_.files->unwritable.push_back(chosen);
  EXPECT_FALSE(WritePlateFile(*fake_.app, Gbk("粤B12345\r\n"), chosen));
  const test::ShownMessage& shown = OnlyMessage();
  EXPECT_EQ(shown.icon, kIconError);
  EXPECT_EQ(shown.text.find(Gbk("已导出到>")), std::string::npos);
  EXPECT_NE(shown.text.find(Utf8ToGbk(chosen)), std::string::npos);
  EXPECT_EQ(FileBytes(chosen), "<not written>");
}

}  // namespace
}  // namespace vk
