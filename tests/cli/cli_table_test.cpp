// velkarin-cli list show --format csv|xlsx: the saved list as a table a
// spreadsheet opens. The CSV is checked byte for byte (byte-order mark,
// quoting, CRLF, a note that looks like a formula); the XLSX is read back
// with openpyxl, a reader of its own, after a check against the query
// service stand-in gave its rows results.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "fakes/scratch_folder.h"
#include "integration/service_process.h"
#include "platform/posix/files.h"

namespace vk::cli {
namespace {

class CliTable : public ::testing::Test {
 protected:
  CliRun List(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), "list");
    args.insert(args.begin() + 2, {"--data-dir", folder_.Path()});
    return RunCli(args, input);
  }
  test::ScratchFolder folder_;
};

TEST_F(CliTable, CsvHasAByteOrderMarkQuotesAndNoFormula) {
  ASSERT_EQ(List({"add"}, "1\t粤B12345\t=1+2\n2\t粤B12346\t说\"好\",行\n3\t粤B12347\t-5\n").status, kExitOk);
  const std::string expected =
      "\xEF\xBB\xBF"
      "序号,号牌,备注,结果,评分,查询时间\r\n"
      "1,粤B12345,'=1+2,未查,50,\r\n"
      "2,粤B12346,\"说\"\"好\"\",行\",未查,55,\r\n"
      "3,粤B12347,'-5,未查,50,\r\n";
  const CliRun shown = List({"show", "--format", "csv", "--out", "-"});
  EXPECT_EQ(shown.status, kExitOk) << shown.err;
  EXPECT_EQ(shown.out, expected);
  EXPECT_NE(shown.err.find("wrote 3 rows"), std::string::npos) << shown.err;
  EXPECT_EQ(List({"show", "--format", "csv"}).out, expected) << "standard output is csv's default";

  const std::string file = folder_.File("表.csv");
  EXPECT_EQ(List({"show", "--format", "csv", "--out", file}).status, kExitOk);
  std::string written;
  ASSERT_TRUE(ReadWholeFile(file, written));
  EXPECT_EQ(written, expected);
  EXPECT_EQ(List({"show", "--format", "csv", "--status", "available"}).out, "\xEF\xBB\xBF序号,号牌,备注,结果,评分,查询时间\r\n");

  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"show", "--format", "ods"}, {"show", "--format", "xlsx"}, {"show", "--format", "xlsx", "--out", "-"},
           {"show", "--out", file}, {"clear", "--format", "csv"}}) {
    EXPECT_EQ(List(wrong).status, kExitUsage) << wrong[1] << " " << wrong[2];
  }
}

std::map<std::string, std::string> ReadBack(const std::string& xlsx) {
  const ShellRun run = RunShell(VELKARIN_READ_XLSX " '" + xlsx + "' 2>&1");
  std::map<std::string, std::string> values;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (const auto equals = line.find('='); equals != std::string::npos)
      values[line.substr(0, equals)] = line.substr(equals + 1);
  values["status"] = std::to_string(run.status);
  values["output"] = run.out;
  return values;
}

TEST_F(CliTable, XlsxReadByAnotherReaderHasHeaderCellsAndTheListsColours) {
  test::ServiceProcess service({"--query-token", "tok", "--query-answer", "粤B11111=已占用", "--query-fault",
                                "粤B33333=drop"});
  ASSERT_TRUE(service.Started()) << service.Output();
  ASSERT_EQ(List({"add"}, "1\t粤B12345\t2019-05-23\n2\t粤B11111\t=HYPERLINK(\"x\")\n3\t粤B33333\t备注\n"
                         "4\t粤B44444\t\n").status,
            kExitOk);
  const std::string overdue = folder_.File("overdue.txt");
  ASSERT_TRUE(WriteWholeFile(overdue, "粤B44444\n"));
  ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
  RunCli({"check", "--saved", "--data-dir", folder_.Path(), "--service", service.BaseUrl() + "/query", "--account",
          "demo", "--overdue", overdue});
  ::unsetenv("VELKARIN_QUERY_TOKEN");
  ASSERT_EQ(List({"add"}, "粤B55555\n").status, kExitOk);  // after the check: no result
  const std::string shown = List({"show"}).out;
  ASSERT_EQ(shown.substr(0, shown.find("4\t")),
            "1\t粤B12345\t2019-05-23\t可用\n2\t粤B11111\t=HYPERLINK(\"x\")\t占用\n3\t粤B33333\tErr.失败\t失败\n");
  ASSERT_NE(shown.find("\t逾期\n5\t粤B55555\t由外部导入\t未查\n"), std::string::npos) << shown;

  const std::string xlsx = folder_.File("结果.xlsx");
  const CliRun written = List({"show", "--format", "xlsx", "--out", xlsx});
  ASSERT_EQ(written.status, kExitOk) << written.err;
  auto sheet = ReadBack(xlsx);
  ASSERT_EQ(sheet["status"], "0") << sheet["output"];
  EXPECT_EQ(sheet["sheets"], "1");
  EXPECT_EQ(sheet["freeze"], "A2");
  EXPECT_EQ(sheet["filter"], "A1:F6");
  EXPECT_EQ(sheet["rows"], "6");
  EXPECT_EQ(sheet["header.A"], "序号|bold=True");
  EXPECT_EQ(sheet["header.B"], "号牌|bold=True");
  EXPECT_EQ(sheet["header.C"], "备注|bold=True");
  EXPECT_EQ(sheet["header.D"], "结果|bold=True");
  EXPECT_EQ(sheet["header.E"], "评分|bold=True");
  EXPECT_EQ(sheet["header.F"], "查询时间|bold=True");
  // Green, red and grey with (the default) black text, blue with white, as
  // the list paints them; no colour for no result. The note is text, never a formula.
  // 评分 under the default rules: +4 +40, +3 +20, 4×1 −10; AAAA +60, AAA +40, AA$ +10;
  // AAAA, AAA, AA$ and 4×5 −50.
  EXPECT_EQ(sheet["row2"], "1|粤B12345|2019-05-23|可用|50|number=True|fill=FF00FF00|font=none");
  EXPECT_EQ(sheet["row3"], "2|粤B11111|=HYPERLINK(\"x\")|占用|110|number=True|fill=FFFF0000|font=none");
  EXPECT_EQ(sheet["row4"], "3|粤B33333|Err.失败|失败|110|number=True|fill=FF808080|font=none");
  EXPECT_NE(sheet["row5"].find("|逾期|60|number=True|fill=FF0000FF|font=FFFFFFFF"), std::string::npos) << sheet["row5"];
  EXPECT_EQ(sheet["row6"], "5|粤B55555|由外部导入|未查|110|number=True|fill=none|font=none");
  // 查询时间: when each answer came, as the list's tooltip shows it; none for no result.
  for (const char* row : {"time2", "time3", "time4", "time5"})
    EXPECT_TRUE(std::regex_match(sheet[row], std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << row << ": " << sheet[row];
  EXPECT_EQ(sheet["time6"], "");
  // Wide enough for the longest cell: the note of 15 characters, a plate of 8 (a Chinese character counts 2).
  EXPECT_GE(std::stod(sheet["width.C"]), 15.0);
  EXPECT_GE(std::stod(sheet["width.B"]), 8.0);
  EXPECT_LT(std::stod(sheet["width.B"]), std::stod(sheet["width.C"]));

  // Only the view's rows: the taken one, at its place in the list.
  ASSERT_EQ(List({"show", "--format", "xlsx", "--status", "taken", "--out", xlsx}).status, kExitOk);
  sheet = ReadBack(xlsx);
  EXPECT_EQ(sheet["rows"], "2");
  EXPECT_EQ(sheet["filter"], "A1:F2");
  EXPECT_EQ(sheet["row2"], "2|粤B11111|=HYPERLINK(\"x\")|占用|110|number=True|fill=FFFF0000|font=none");
}

}  // namespace
}  // namespace vk::cli
