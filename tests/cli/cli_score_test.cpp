// velkarin-cli's scores: filter --score adds the score as a fourth field and
// --order score prints the best first (ties in list order, numbered anew);
// the rules come from --rules or the settings file, and a bad rule ends the
// command naming it. check --order score asks the best first and --stop-after
// N stops once N were found, against the query service stand-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "fakes/scratch_folder.h"
#include "integration/service_process.h"
#include "platform/posix/files.h"

namespace vk::cli {
namespace {

// 100 candidates each; with no patterns and these shapes, a handful of rows.
constexpr const char* kSegments = "D110A0 ~ D119A9\t2019-05-23\nD230B0 ~ D239B9\t2019-06-01\n";
const std::vector<std::string> kFilter = {"filter", "--include", "", "--exclude", "", "--shape", "AABB,+3"};

struct Line {
  std::string number, plate, note;
  int score;
};

std::vector<Line> Lines(const std::string& out) {
  std::vector<Line> lines;
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    std::istringstream fields(text);
    Line line;
    std::string score;
    std::getline(fields, line.number, '\t');
    std::getline(fields, line.plate, '\t');
    std::getline(fields, line.note, '\t');
    std::getline(fields, score, '\t');
    line.score = score.empty() ? -99999 : std::stoi(score);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

class CliScore : public ::testing::Test {
 protected:
  void SetUp() override {
    rules_ = folder_.Path() + "/rules.txt";
    ASSERT_TRUE(WriteWholeFile(rules_, "# 测试\nAABB 30\n+3 20\n喜欢 2 5\n不喜欢 9 1\n"));
    ::setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
  test::ScratchFolder folder_;
  std::string rules_;
};

TEST_F(CliScore, FilterPrintsTheScoreAndTheBestFirstInTiesListOrder) {
  const CliRun plain = RunCli(kFilter, kSegments);
  ASSERT_EQ(plain.status, kExitOk) << plain.err;
  const CliRun scored = RunCli(With(kFilter, {"--score", "--rules", rules_}), kSegments);
  ASSERT_EQ(scored.status, kExitOk) << scored.err;
  const std::vector<Line> before = Lines(plain.out), listed = Lines(scored.out);
  ASSERT_GT(before.size(), 5u);
  ASSERT_EQ(listed.size(), before.size());
  for (std::size_t k = 0; k < listed.size(); ++k) {
    EXPECT_EQ(listed[k].plate, before[k].plate);  // --score alone keeps the order
    EXPECT_EQ(before[k].score, -99999) << "three fields without --score";
  }
  EXPECT_EQ(scored.out.substr(0, scored.out.find('\n')), "1\t京D110A0\t2019-05-23\t30");  // 1100: AABB
  const CliRun ordered = RunCli(With(kFilter, {"--score", "--order", "score", "--rules", rules_}), kSegments);
  ASSERT_EQ(ordered.status, kExitOk) << ordered.err;
  const std::vector<Line> best = Lines(ordered.out);
  ASSERT_EQ(best.size(), listed.size());
  for (std::size_t k = 0; k < best.size(); ++k) {
    EXPECT_EQ(best[k].number, std::to_string(k + 1));
    if (k == 0) continue;
    EXPECT_GE(best[k - 1].score, best[k].score) << k;
    if (best[k - 1].score == best[k].score) {  // ties keep the list's order
      const auto at = [&listed](const std::string& plate) {
        return std::find_if(listed.begin(), listed.end(), [&](const Line& l) { return l.plate == plate; }) - listed.begin();
      };
      EXPECT_LT(at(best[k - 1].plate), at(best[k].plate)) << k;
    }
  }
}

TEST_F(CliScore, RulesComeFromTheSettingsFileUnlessGivenAndABadOneIsNamed) {
  std::filesystem::create_directories(folder_.Path() + "/velkarin");
  ASSERT_TRUE(WriteWholeFile(folder_.Path() + "/velkarin/settings.json", R"({"scoreRules": ["+3 7"]})"));
  const CliRun fromSettings = RunCli(With(kFilter, {"--score"}), kSegments);
  ASSERT_EQ(fromSettings.status, kExitOk) << fromSettings.err;
  for (const Line& line : Lines(fromSettings.out)) EXPECT_TRUE(line.score == 0 || line.score == 7) << line.plate;

  const std::string bad = folder_.Path() + "/bad.txt";
  ASSERT_TRUE(WriteWholeFile(bad, "AABB 30\nAABB 三十\n"));
  for (const std::vector<std::string>& args :
       {With(kFilter, {"--score", "--rules", bad}), std::vector<std::string>{"check", "--service", "http://127.0.0.1:9/query",
                                                                             "--account", "a", "--order", "score",
                                                                             "--rules", bad}}) {
    const CliRun refused = RunCli(args, kSegments);
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_NE(refused.err.find("评分规则“AABB 三十”无法识别"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
  const CliRun badOrder = RunCli(With(kFilter, {"--order", "best"}), kSegments);
  EXPECT_EQ(badOrder.status, kExitUsage);
  EXPECT_NE(badOrder.err.find("--order"), std::string::npos);
}

TEST_F(CliScore, CheckAsksTheBestFirstAndStopsAfterN) {
  ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
  test::ServiceProcess service({"--query-token", "tok", "--query-answer", "粤B22333=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  // Scores under the rules file: 粤B57607 0, 粤B11234 25 (+3, a 2), 粤B22333 40 (AABB, two 2s; taken),
  // 粤B12388 25, 粤B11226 40.
  const std::string plates = "粤B57607\n粤B11234\n粤B22333\n粤B12388\n粤B11226\n";
  const CliRun run = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo", "--order",
                             "score", "--stop-after", "2", "--rules", rules_},
                            plates);
  ::unsetenv("VELKARIN_QUERY_TOKEN");
  EXPECT_EQ(run.status, kExitOk) << "rows left unasked after the stop are no failure\n" << run.err;
  EXPECT_NE(run.err.find("开始查询：5个号牌，线路1，查询服务 127.0.0.1:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("，查询顺序：评分从高到低"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("已找到2个可用号牌，查询停止"), std::string::npos) << run.err;
  // Asked best first: 粤B22333 and 粤B11226 (40, list order), then 粤B11234 and perhaps 粤B12388 (25):
  // two found before the last one's turn. Printed in list order.
  std::istringstream lines(run.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u) << run.out;
  EXPECT_EQ(rows[0], "1\t粤B57607\t由外部导入\t未查");
  EXPECT_EQ(rows[1], "2\t粤B11234\t由外部导入\t可用");
  EXPECT_EQ(rows[2], "3\t粤B22333\t由外部导入\t占用");
  EXPECT_TRUE(rows[3] == "4\t粤B12388\t由外部导入\t未查" || rows[3] == "4\t粤B12388\t由外部导入\t可用") << rows[3];
  EXPECT_EQ(rows[4], "5\t粤B11226\t由外部导入\t可用");

  // Without the options the start line is today's, in list order.
  ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
  const CliRun plain = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo"}, plates);
  ::unsetenv("VELKARIN_QUERY_TOKEN");
  EXPECT_EQ(plain.err.find("查询顺序"), std::string::npos) << plain.err;
  EXPECT_EQ(plain.out.find("未查"), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace vk::cli
