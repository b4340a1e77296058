// The exported table's CSV form (byte-order mark, quoting, line ends, text
// that looks like a formula), the format a file name asks for, a view's rows
// with their list positions, and the width of a sheet's cells.

#include <gtest/gtest.h>

#include "core/lists_test_support.h"
#include "export/csv_table.h"
#include "export/table_export.h"
#include "export/xlsx_table.h"
#include "text/encoding.h"

namespace vk {
namespace {

TEST(TableExportTest, CsvFieldsAreQuotedAndNeverRunAsFormulas) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"粤B12345", "粤B12345"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"说\"好\"", "\"说\"\"好\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"=1+2", "'=1+2"},
      {"+86", "'+86"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"2019-05-23", "2019-05-23"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text, true), c.field) << c.text;
  EXPECT_EQ(CsvField("-1", false), "-1") << "our own numbers stay numbers";
}

TEST(TableExportTest, ARowsCsvHasItsPositionPlateNoteResultScoreAndTime) {
  ListModel plates(kPlateListLayout);
  const RowId first = plates.AppendRows({test::PlateRow(Gbk("粤B1"), Gbk("2019-05-23"), false, kAvailable),
                                         test::PlateRow(Gbk("粤B2"), "=cmd|' /C calc'!A0"),
                                         test::PlateRow(Gbk("粤B88"), Gbk("由外部导入,备注"), false, kAvailable)});
  plates.SetAnswerTime(first, 1797330859);  // 2026-12-15 10:34:19, local time
  plates.SetCellColour(first + 1, kPlateNumberColumn, kBlack, kGrey, true);
  std::string csv;
  const auto collect = [&csv](std::string_view piece) {
    csv += piece;
    return true;
  };
  // 粤B88 under the default rules: 88$ +20, AA$ +10, 8×2 +10.
  const ScoreRules& rules = DefaultScoreRules();
  TableExport all = WriteCsvTable(ListExportRows(plates, std::nullopt, rules), collect);
  EXPECT_TRUE(all.written);
  EXPECT_EQ(all.rows, 3u);
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF序号,号牌,备注,结果,评分,查询时间\r\n"
            "1,粤B1,2019-05-23,可用,0,2026-12-15 10:34:19\r\n"
            "2,粤B2,'=cmd|' /C calc'!A0,失败,0,\r\n"
            "3,粤B88,\"由外部导入,备注\",可用,40,\r\n");
  csv.clear();
  // A view's rows keep their places in the whole list; other rules, other scores.
  ScoreRules noEights;
  noEights.dislikedDigits = "8";
  noEights.dislikedPoints = 3;
  WriteCsvTable(ListExportRows(plates, PlateResult::Available, noEights), collect);
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF序号,号牌,备注,结果,评分,查询时间\r\n1,粤B1,2019-05-23,可用,0,2026-12-15 10:34:19\r\n"
            "3,粤B88,\"由外部导入,备注\",可用,-6,\r\n");
  EXPECT_FALSE(
      WriteCsvTable(ListExportRows(plates, std::nullopt, rules), [](std::string_view) { return false; }).written);
}

TEST(TableExportTest, TheNameChoosesTheFormatAndChineseCountsTwiceInWidth) {
  EXPECT_EQ(TableFormatOfPath("a/结果.csv"), TableFormat::Csv);
  EXPECT_EQ(TableFormatOfPath("a.CSV"), TableFormat::Csv);
  EXPECT_EQ(TableFormatOfPath("a.xlsx"), TableFormat::Xlsx);
  EXPECT_EQ(TableFormatOfPath("a.csv.xlsx"), TableFormat::Xlsx);
  EXPECT_EQ(TableFormatOfPath("csv"), TableFormat::Xlsx);
  EXPECT_EQ(SheetTextWidth(Gbk("粤B12345")), 8.0);
  EXPECT_EQ(SheetTextWidth(Gbk("由外部导入")), 10.0);
  EXPECT_EQ(SheetTextWidth(""), 0.0);
}

}  // namespace
}  // namespace vk
