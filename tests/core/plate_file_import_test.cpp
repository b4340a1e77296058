// Importing plate files: GBK and UTF-8, "\r\n" and "\n", trimming, numbering,
// an unreadable file, and a round trip through an export.

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "fakes/fake_ports.h"
#include "lists/plate_file.h"
#include "app/commands/plate_file_commands.h"
#include "lists/text_file.h"
#include "lists_test_support.h"

namespace vk {
namespace {

using test::ColumnTexts;

struct ImportCase {
  const char* name;
  std::string bytes;                // the file
  std::vector<std::string> plates;  // UTF-8, as the plate column must read
};
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }


class ImportedLines : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportedLines, BecomePlateRowsNotedAsImported) {
  const PlateFileImport file = ImportedPlateRows(GetParam().bytes);
  ASSERT_TRUE(file.isText);
  EXPECT_EQ(file.skippedLines, 0u);
  EXPECT_EQ(SkippedLinesText(file), file.emptyLines > 0 ? Gbk("跳过") + std::to_string(file.emptyLines) + Gbk("个空行") : "");
  const std::vector<ListRow>& rows = file.rows;
  std::vector<std::string> plates;
  for (const ListRow& row : rows) {
    plates.push_back(GbkToUtf8(row.texts[kPlateNumberColumn]));
    EXPECT_EQ(row.texts[kNoteColumn], Gbk("由外部导入"));
    EXPECT_FALSE(row.checked);
    EXPECT_EQ(row.value, kNoAnswer);
  }
  EXPECT_EQ(plates, GetParam().plates);
}

INSTANTIATE_TEST_SUITE_P(
    PlateFile, ImportedLines,
    testing::Values(
        ImportCase{"GbkWithCrLf", Gbk("粤B1\r\n京A2\r\n"), {"粤B1", "京A2"}},
        ImportCase{"BlankLinesAreSkipped", "A\r\n\r\n  \r\nB\r\n\r\n", {"A", "B"}},
        ImportCase{"NoLineEndAfterTheLast", "A\r\nB", {"A", "B"}},
        ImportCase{"BareLineFeeds", "A\nB\n", {"A", "B"}},
        ImportCase{"MixedLineEnds", "A\r\nB\nC", {"A", "B", "C"}},
        ImportCase{"Utf8WithoutMark", "粤B1\n京A2\n", {"粤B1", "京A2"}},
        ImportCase{"Utf8WithMark", "\xEF\xBB\xBF粤B1\r\n", {"粤B1"}},
        // D4 A5 ("豫" in GBK) is also a valid two-byte UTF-8 sequence; the file is still GBK.
        ImportCase{"GbkThatPassesAsUtf8StaysGbk", Gbk("豫A12345\r\n"), {"豫A12345"}},
        ImportCase{"SpacesAroundGoSpacesInsideStay", Gbk(" 粤B 1　\r\n　A2 \r\n"), {"粤B 1", "A2"}},
        ImportCase{"ALineWithATabGivesItsSecondField", "\tA1\r\n1\t B2 \r\n", {"A1", "B2"}},
        ImportCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, WhatIsNotTextIsToldApart) {
  struct Case {
    const char* name;
    std::string bytes;
    bool text;
  };
  std::string mostlyBroken(100, '\xFF');  // no lead byte of GBK, no UTF-8 either
  mostlyBroken += "A1\r\n";
  std::string controls(60, '\x01');
  controls += Gbk("粤B12345\r\n");
  std::string halfBroken = Gbk("粤B12345\r\n粤B12346\r\n");  // 20 bytes of text
  halfBroken += std::string(19, '\x80');
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "A12345\r\nB23456\r\n", true},
      {"gbk", Gbk("粤B12345\r\n京A0000学\r\n"), true},
      {"utf8", "粤B12345\n京A0000学\n", true},
      {"a few broken bytes among plates", halfBroken, true},
      {"a NUL anywhere", std::string("A12345\r\nB2\0" "3456\r\n", 17), false},
      {"utf16 (every other byte NUL)", std::string("A\0" "1\0" "2\0", 6), false},
      {"png header", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false},
      {"mostly bytes of neither encoding", mostlyBroken, false},
      {"mostly control characters", controls, false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeText(c.bytes), c.text) << c.name;
}

TEST(PlateFile, LinesLongerThanAPlateCanBeAreSkippedAndCounted) {
  const std::string longest(kLongestPlateLine, 'A');
  std::string chinese;
  for (std::size_t i = 0; i < kLongestPlateLine / 2 + 1; ++i) chinese += Gbk("粤");  // 34 bytes in GBK
  const std::string file = "  " + longest + "  \r\n" + longest + "B\r\n" + Gbk("粤B1\r\n") + chinese + "\r\n" +
                           std::string(5'000'000, '8') + "\r\n";
  const PlateFileImport read = ImportedPlateRows(file);
  ASSERT_TRUE(read.isText);
  EXPECT_EQ(read.skippedLines, 3u);
  std::vector<std::string> plates;
  for (const ListRow& row : read.rows) plates.push_back(row.texts[kPlateNumberColumn]);
  EXPECT_EQ(plates, (std::vector<std::string>{longest, Gbk("粤B1")})) << "spaces around do not count";
}

// What "velkarin-cli filter" prints: "n<TAB>plate<TAB>date"; a check's rows
// add a result after the note.
TEST(PlateFile, ALineWithTabsIsARowAsTheListsPrintThem) {
  const PlateFileImport read =
      ImportedPlateRows("1\t粤B267V8\t2026-11-21\n2\t粤B267V9\t由外部导入\t可用\n3\t\tno plate\n\t\t\n4\t粤B1\n");
  ASSERT_TRUE(read.isText);
  ASSERT_EQ(read.rows.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"粤B267V8", "2026-11-21"}, {"粤B267V9", "由外部导入"}, {"粤B1", "由外部导入"}};
  for (std::size_t i = 0; i < read.rows.size(); ++i) {
    EXPECT_EQ(read.rows[i].texts[kPlateNumberColumn], Gbk(expected[i].first)) << i;
    EXPECT_EQ(read.rows[i].texts[kNoteColumn], Gbk(expected[i].second)) << i;
  }
  EXPECT_EQ(read.emptyLines, 2u) << "no plate in the second field";
}

TEST(PlateFile, AFileThatIsNotTextGivesNoRows) {
  const PlateFileImport read = ImportedPlateRows(std::string("A1\r\n\0\0\0B2\r\n", 10));
  EXPECT_FALSE(read.isText);
  EXPECT_TRUE(read.rows.empty());
}

struct FileLines {
  std::vector<std::string> lines;  // GBK
  std::size_t bad = 0;
};

FileLines LinesOf(std::string_view bytes) {
  FileLines read;
  read.bad = ForEachFileLine(bytes, [&read](std::string_view line) { read.lines.emplace_back(line); });
  return read;
}

TEST(TextFile, GbkInputIsKeptByteForByteAndEmptyLinesInBetweenStay) {
  const std::string gbk = Gbk("广东-粤O\t2019-05-23");
  EXPECT_EQ(LinesOf(gbk).lines, std::vector<std::string>{gbk});
  EXPECT_EQ(LinesOf("广东-粤O").lines, std::vector<std::string>{gbk.substr(0, gbk.find('\t'))});
  EXPECT_EQ(LinesOf("a\r\n\r\n").lines, (std::vector<std::string>{"a", ""}));
}

// A character cut short or a stray byte spoils its own line, which is left
// out and counted; every other line reads as it would without it.
TEST(TextFile, OneBadLineChangesNothingOfHowTheOthersRead) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<const char*> lines;  // UTF-8, as they must read
    std::size_t bad;
  };
  const std::string cut = std::string("粤").substr(0, 2);
  const Case cases[] = {
      {"UTF-8 whose last character is cut", "粤B00000\n粤B00001\n粤B0000" + cut, {"粤B00000", "粤B00001"}, 1},
      {"UTF-8 with one stray byte", "粤B00000\n粤B0\xFF" "0001\n京A00002\n", {"粤B00000", "京A00002"}, 1},
      {"UTF-8 with its mark and a stray byte", "\xEF\xBB\xBF粤B1\n\xFF\n", {"粤B1"}, 1},
      {"GBK with a lone lead byte", Gbk("粤B00000\r\n") + "B\x80\r\n" + Gbk("京A00002\r\n"), {"粤B00000", "京A00002"}, 1},
      // 0x81 would begin a GBK character; the line still ends at the "\n" after it.
      {"stray lead bytes before the line ends", "A1\x81\r\nB2\x81\nC3\n", {"C3"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileLines read = LinesOf(c.bytes);
    std::vector<std::string> lines;
    for (const std::string& line : read.lines) lines.push_back(GbkToUtf8(line));
    EXPECT_EQ(lines, std::vector<std::string>(c.lines.begin(), c.lines.end()));
    EXPECT_EQ(read.bad, c.bad);
    const PlateFileImport file = ImportedPlateRows(c.bytes);
    EXPECT_EQ(file.rows.size(), c.lines.size());
    EXPECT_EQ(file.badLines, c.bad);
    EXPECT_EQ(SkippedLinesText(file), Gbk("跳过") + std::to_string(c.bad) + Gbk("行（编码无法识别）"));
  }
}

class PlateImport : public testing::Test {
 protected:
  test::FakeApp fake_;
  ListModel& plates_ = fake_.app->Plates();
};

TEST_F(PlateImport, AppendsOnAWorkerAfterTheRowsAlreadyThere) {
  for (int i = 0; i < 5; ++i) plates_.Append(test::PlateRow("OLD"));
  const std::string path = "imports/导入.txt";
  fake_.files->files[path] = "A1\nA2\n";
  fake_.fileDialog->answer = path;
  test::ListWatcher watcher(plates_);

  ImportPlatesCommand(fake_.app);
  ASSERT_TRUE(watcher.WaitForRows(7));

  EXPECT_EQ(fake_.fileDialog->modes, std::vector<FileDialogMode>{FileDialogMode::Open});
  std::vector<std::string> numbers = ColumnTexts(plates_, kRowNumberColumn);
  EXPECT_EQ(std::vector<std::string>(numbers.begin() + 5, numbers.end()), (std::vector<std::string>{"6", "7"}));
  EXPECT_EQ(plates_.RowAt(6)->texts[kPlateNumberColumn], "A2");
  EXPECT_TRUE(fake_.messages->shown.empty());  // no dialog: the log tells the outcome
  // The worker writes its log line after the rows are in.
  EXPECT_TRUE(fake_.log->WaitForEnding(Gbk("导入完成：新增2个号牌，来自>") + Utf8ToGbk(path) + "\r\n"))
      << GbkToUtf8(fake_.log->LogText());
}

TEST_F(PlateImport, SkippedLinesAreCountedInTheLog) {
  fake_.files->files["long.txt"] = "A1\n" + std::string(40, 'B') + "\nA2\n" + std::string(33, 'C') + "\n";
  ImportPlates(*fake_.app, "long.txt");
  EXPECT_EQ(ColumnTexts(plates_, kPlateNumberColumn), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_NE(fake_.log->text.find(Gbk("导入完成：新增2个号牌，跳过2行（超过32字节，不是号牌）")), std::string::npos)
      << GbkToUtf8(fake_.log->text);
  fake_.files->files["blank.txt"] = "\r\nA3\r\n \r\n" + std::string(40, 'D') + "\r\n粤B1\r\n粤B2" +
                                    std::string("粤").substr(0, 2) + "\r\n";
  ImportPlates(*fake_.app, "blank.txt");
  EXPECT_EQ(ColumnTexts(plates_, kPlateNumberColumn), (std::vector<std::string>{"A1", "A2", "A3", Gbk("粤B1")}));
  EXPECT_NE(fake_.log->text.find(Gbk("导入完成：新增2个号牌，跳过2个空行、1行（超过32字节，不是号牌）、1行（编码无法识别）")),
            std::string::npos)
      << GbkToUtf8(fake_.log->text);
}

TEST_F(PlateImport, AFileThatIsNotTextIsRefusedAndAddsNothing) {
  plates_.Append(test::PlateRow("OLD"));
  fake_.files->files["picture.txt"] = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  ImportPlates(*fake_.app, "picture.txt");
  EXPECT_EQ(ColumnTexts(plates_, kPlateNumberColumn), std::vector<std::string>{"OLD"});
  ASSERT_EQ(fake_.messages->shown.size(), 1u);
  EXPECT_EQ(fake_.messages->shown[0].icon, kIconError);
  EXPECT_EQ(fake_.messages->shown[0].text, Gbk("导入失败，文件不是文本文件（号牌文件每行一个号牌）>picture.txt"));
  EXPECT_EQ(fake_.log->text.find(Gbk("导入完成")), std::string::npos);
}

TEST_F(PlateImport, AnUnreadableFileIsReportedAndAddsNothing) {
  const std::string missing = "imports/不在.txt";
  ImportPlates(*fake_.app, missing);
  EXPECT_EQ(plates_.RowCount(), 0u);
  ASSERT_EQ(fake_.messages->shown.size(), 1u);
  EXPECT_EQ(fake_.messages->shown[0].icon, kIconError);
  EXPECT_NE(fake_.messages->shown[0].text.find(Utf8ToGbk(missing)), std::string::npos);
}

TEST_F(PlateImport, WhatAnExportWroteImportsAsTheSamePlates) {
  const std::vector<std::string> plates = {Gbk("粤B12345"), Gbk("京A0000学"), "", Gbk("豫C88888")};
  for (const std::string& p : plates) plates_.Append(test::PlateRow(p, "", true));
  ASSERT_TRUE(WritePlateFile(*fake_.app, PlateFileText(plates_, PlateSelection::Checked), "round.txt"));
  plates_.RemoveAllRows();
  ImportPlates(*fake_.app, "round.txt");
  // The empty row wrote an empty line, which an import skips: no blank row
  // goes to the query service.
  EXPECT_EQ(ColumnTexts(plates_, kPlateNumberColumn),
            (std::vector<std::string>{Gbk("粤B12345"), Gbk("京A0000学"), Gbk("豫C88888")}));
}

}  // namespace
}  // namespace vk
