// velkarin-cli list add / show / clear and check --saved on the saved plate
// list the window keeps: the rows in list order with their results, the
// results kept as they come, a killed check resumed where it stopped, and the
// store left alone while another program writes it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "fakes/scratch_folder.h"
#include "fakes/small_file_system.h"
#include "integration/service_process.h"
#include "platform/posix/files.h"
#include "text/encoding.h"

namespace vk::cli {
namespace {

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CliSaved : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1); }
  void TearDown() override { ::unsetenv("VELKARIN_QUERY_TOKEN"); }
  CliRun List(std::vector<std::string> args, const std::string& input = {}) { return ListIn(folder_.Path(), args, input); }
  static CliRun ListIn(const std::string& folder, std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), "list");
    args.insert(args.begin() + 2, {"--data-dir", folder});
    return RunCli(args, input);
  }
  test::ScratchFolder folder_;
};

TEST_F(CliSaved, AddShowAndClearTheSavedList) {
  EXPECT_EQ(List({"show"}).out, "") << "no store yet: an empty list";
  CliRun added = List({"add"}, "粤B12345\n\n7\t粤A1\t备注？\n");  // a line of filter's output
  EXPECT_EQ(added.status, kExitOk) << added.err;
  EXPECT_NE(added.err.find("added 2 plates, 2 in the list"), std::string::npos) << added.err;
  const std::string file = folder_.File("more.txt");
  ASSERT_TRUE(WriteWholeFile(file, Gbk("京C7\r\n")));
  added = List({"add", file});
  EXPECT_NE(added.err.find("added 1 plates, 3 in the list"), std::string::npos) << added.err;
  const CliRun shown = List({"show"});
  EXPECT_EQ(shown.status, kExitOk);
  EXPECT_EQ(shown.out, "1\t粤B12345\t由外部导入\t未查\n2\t粤A1\t备注？\t未查\n3\t京C7\t由外部导入\t未查\n");
  EXPECT_EQ(List({"show", "--status", "unchecked"}).out, shown.out);
  EXPECT_EQ(List({"show", "--status", "available"}).out, "");
  EXPECT_EQ(List({"show", "--status", "good"}).status, kExitUsage);
  EXPECT_EQ(List({"remove"}).status, kExitUsage);
  EXPECT_EQ(List({"clear"}).status, kExitOk);
  EXPECT_EQ(List({"show"}).out, "");
}

TEST_F(CliSaved, CheckSavedKeepsEachResultAndAsksOnlyWhatHasNone) {
  test::ServiceProcess service({"--query-token", "tok", "--query-answer", "粤B11111=已占用", "--query-fault",
                                "粤B33333=drop"});
  ASSERT_TRUE(service.Started()) << service.Output();
  ASSERT_EQ(List({"add"}, "粤B12345\n粤B11111\n粤B33333\n").status, kExitOk);
  // The variable is gone after the first run: a file gives every run the token.
  ASSERT_TRUE(WriteWholeFile(folder_.File("token"), "tok\n"));
  const std::vector<std::string> check = {"check", "--saved", "--data-dir", folder_.Path(), "--service",
                                          service.BaseUrl() + "/query", "--account", "demo", "--token-file",
                                          folder_.File("token")};
  const CliRun first = RunCli(check);
  EXPECT_EQ(first.status, kExitFailed) << first.err;
  EXPECT_EQ(first.out, "1\t粤B12345\t由外部导入\t可用\n2\t粤B11111\t由外部导入\t占用\n3\t粤B33333\tErr.失败\t失败\n");
  EXPECT_EQ(List({"show"}).out, first.out) << "every result is in the store";
  EXPECT_EQ(List({"show", "--status", "failed"}).out, "3\t粤B33333\tErr.失败\t失败\n");

  const CliRun again = RunCli(check);
  EXPECT_NE(again.err.find("开始查询：1个号牌"), std::string::npos) << "only the failed row: " << again.err;
  EXPECT_EQ(again.out, first.out);
  std::vector<std::string> restart = check;
  restart.push_back("--restart");
  const CliRun all = RunCli(restart);
  EXPECT_NE(all.err.find("开始查询：3个号牌"), std::string::npos) << all.err;
  EXPECT_EQ(RunCli({"check", "--saved", "plates.txt", "--service", service.BaseUrl(), "--account", "a"}).status,
            kExitUsage);
}

// --saved --failed (重查失败): only the rows whose result is 失败 are asked
// again, in list order, and updated in place; the others keep theirs.
TEST_F(CliSaved, CheckSavedFailedAsksOnlyTheFailedRows) {
  // 粤B44444 is answered 503 five times: it fails in the first run and is
  // answered when asked again.
  // 粤B33333's answer is dropped three times: the try and the second try of
  // the first run take two, or all three when libcurl sends the try once more
  // by itself (it does so on a kept connection found closed); either way the
  // row fails, and the run with --failed gets its answer.
  test::ServiceProcess service({"--query-token", "tok", "--query-fault", "粤B33333=drop", "--query-fault-times",
                                "粤B33333=3", "--query-status", "粤B44444=503/0x5", "--query-answer",
                                "粤B11111=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  ASSERT_EQ(List({"add"}, "粤B12345\n粤B33333\n粤B11111\n粤B44444\n").status, kExitOk);
  std::vector<std::string> check = {"check", "--saved", "--data-dir", folder_.Path(), "--service",
                                    service.BaseUrl() + "/query", "--account", "demo"};
  const CliRun first = RunCli(check);
  EXPECT_EQ(first.out, "1\t粤B12345\t由外部导入\t可用\n2\t粤B33333\tErr.失败\t失败\n"
                       "3\t粤B11111\t由外部导入\t占用\n4\t粤B44444\tHTTP 503\t失败\n")
      << first.err;
  ASSERT_EQ(List({"add"}, "京A1\n").status, kExitOk);

  check.push_back("--failed");
  ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);  // the first run took it out of the environment
  const CliRun again = RunCli(check);
  EXPECT_EQ(again.status, kExitFailed) << "京A1 is still unchecked: " << again.err;
  EXPECT_NE(again.err.find("重查失败：2个结果为失败的号牌，结果在原处更新"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("开始查询：2个号牌"), std::string::npos) << again.err;
  // The answered rows keep the note of their failure, as an answered row always has.
  EXPECT_EQ(again.out, "1\t粤B12345\t由外部导入\t可用\n2\t粤B33333\tErr.失败\t可用\n"
                       "3\t粤B11111\t由外部导入\t占用\n4\t粤B44444\tHTTP 503\t可用\n5\t京A1\t由外部导入\t未查\n");
  EXPECT_EQ(List({"show"}).out, again.out);
  for (const char* extra : {"--restart", "--drop-retries"}) {
    std::vector<std::string> wrong = check;
    wrong.push_back(extra);
    if (std::string(extra) == "--drop-retries") wrong.push_back("9");
    EXPECT_EQ(RunCli(wrong).status, kExitUsage) << extra;
  }
  EXPECT_EQ(RunCli({"check", "--failed", "--service", service.BaseUrl() + "/query", "--account", "demo"}, "粤B1\n")
                .status,
            kExitUsage)
      << "--failed goes with --saved";
}

std::string PlateLines(int first, int count) {
  std::string lines;
  for (int i = first; i < first + count; ++i) lines += "粤B" + std::to_string(100000 + i) + "\n";
  return lines;
}

bool AnythingMovedAside(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
  return false;
}

// A disk that fills up in the middle of an add: the add fails and says why,
// the store stays where it is with every row it had, and once there is room
// the same add goes in whole.
TEST_F(CliSaved, AFullDiskRefusesAnAddAndLosesNoRow) {
  test::SmallFileSystem disk(8 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  ASSERT_EQ(ListIn(disk.Path(), {"add"}, PlateLines(0, 100)).status, kExitOk);
  ASSERT_TRUE(disk.Fill(64 * 1024));
  const CliRun full = ListIn(disk.Path(), {"add"}, PlateLines(100, 40000));
  EXPECT_EQ(full.status, kExitFailed);
  EXPECT_TRUE(full.err.starts_with("磁盘空间不足")) << full.err;
  EXPECT_EQ(full.err.find("not an error"), std::string::npos) << full.err;
  EXPECT_TRUE(std::filesystem::exists(disk.File("velkarin.db")));
  EXPECT_FALSE(AnythingMovedAside(disk.Path()));
  EXPECT_EQ(CountOf(ListIn(disk.Path(), {"show"}).out, "\n"), 100);
  disk.Unfill();
  const CliRun added = ListIn(disk.Path(), {"add"}, PlateLines(100, 40000));
  EXPECT_EQ(added.status, kExitOk) << added.err;
  const std::string shown = ListIn(disk.Path(), {"show"}).out;
  EXPECT_EQ(CountOf(shown, "\n"), 40100);
  EXPECT_TRUE(shown.starts_with("1\t粤B100000\t")) << shown.substr(0, 100);
  EXPECT_TRUE(shown.ends_with("40100\t粤B140099\t由外部导入\t未查\n"));
}

// A read-only data folder: list show reads (it needs no write) and add says
// what is wrong, moving nothing.
TEST_F(CliSaved, AReadOnlyDataFolderIsShownAndNeverMovedAside) {
  test::SmallFileSystem disk(1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  ASSERT_EQ(ListIn(disk.Path(), {"add"}, "粤B12345\n").status, kExitOk);
  ASSERT_TRUE(disk.SetReadOnly(true));
  const CliRun shown = ListIn(disk.Path(), {"show"});
  EXPECT_EQ(shown.status, kExitOk) << shown.err;
  EXPECT_EQ(shown.out, "1\t粤B12345\t由外部导入\t未查\n");
  const CliRun add = ListIn(disk.Path(), {"add"}, "粤B1\n");
  EXPECT_EQ(add.status, kExitFailed);
  EXPECT_TRUE(add.err.starts_with("数据目录只读")) << add.err;
  EXPECT_FALSE(AnythingMovedAside(disk.Path()));
}

// A store damaged past its first page opens, but its rows cannot be read:
// the command line puts it aside as the window does and goes on in a new
// one, instead of failing at every run.
TEST_F(CliSaved, AStoreDamagedPastItsFirstPageIsPutAsideAsTheWindowDoes) {
  ASSERT_EQ(List({"add"}, PlateLines(0, 3000)).status, kExitOk);
  const std::string path = folder_.File("velkarin.db");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  ASSERT_GT(bytes.size(), 3 * 4096u);
  std::fill(bytes.begin() + 4096, bytes.end(), 'x');
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  const CliRun added = List({"add"}, "京A1\n");
  EXPECT_EQ(added.status, kExitOk) << added.err;
  EXPECT_NE(added.err.find("已改名为 " + path + ".damaged-"), std::string::npos) << added.err;
  EXPECT_TRUE(AnythingMovedAside(folder_.Path()));
  EXPECT_EQ(List({"show"}).out, "1\t京A1\t由外部导入\t未查\n");
  EXPECT_EQ(List({"add"}, "京A2\n").status, kExitOk) << "and it stays usable";
}

// Plates and notes reach a terminal as text: their control characters are
// written out, never sent raw.
TEST_F(CliSaved, ControlCharactersArePrintedEscaped) {
  ASSERT_EQ(List({"add"}, "1\t粤A1\t\x1b]0;x\x07备注\\n\x7f\n").status, kExitOk);
  EXPECT_EQ(List({"show"}).out, "1\t粤A1\t\\x1B]0;x\\x07备注\\\\n\\x7F\t未查\n");
}

// The real program, killed with SIGKILL half way through a long check: the
// results it had are kept, and the next run asks only the rest.
TEST_F(CliSaved, AKilledCheckIsResumedWhereItStopped) {
  test::ServiceProcess service({"--query-token", "tok", "--query-ending", "7=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  constexpr int kPlates = 20000;
  std::string plates;
  for (int i = 0; i < kPlates; ++i) plates += "粤B" + std::to_string(10000 + i) + "\n";
  ASSERT_EQ(List({"add"}, plates).status, kExitOk);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(VELKARIN_CLI, VELKARIN_CLI, "check", "--saved", "--data-dir", folder_.Path().c_str(), "--service",
            (service.BaseUrl() + "/query").c_str(), "--account", "demo", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Reads the list (no lock needed) until a good part of it is saved.
  int saved = 0;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (saved < 500 && std::chrono::steady_clock::now() < bound)
    saved = CountOf(List({"show", "--status", "available"}).out, "\n");
  // Writing it is refused while the check holds it.
  const CliRun add = List({"add"}, "粤B1\n");
  const CliRun clear = List({"clear"});
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GE(saved, 500) << "the first run saved nothing in time";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the first run ended before it was killed";
  for (const CliRun& refused : {add, clear}) {
    EXPECT_EQ(refused.status, kExitFailed);
    EXPECT_EQ(CountOf(refused.err, "\n"), 1) << refused.err;
    EXPECT_NE(refused.err.find("正被 velkarin-cli 进程 " + std::to_string(child) + " 使用"), std::string::npos)
        << refused.err;
  }

  const std::string afterKill = List({"show"}).out;
  EXPECT_EQ(CountOf(afterKill, "\n"), kPlates) << "the list is whole";
  const int withoutResult = CountOf(afterKill, "\t未查\n") + CountOf(afterKill, "\t失败\n");
  EXPECT_GE(kPlates - withoutResult, saved) << "nothing saved before the kill is lost";
  const CliRun resumed = RunCli({"check", "--saved", "--data-dir", folder_.Path(), "--service",
                                 service.BaseUrl() + "/query", "--account", "demo"});
  EXPECT_EQ(resumed.status, kExitOk) << resumed.err;
  EXPECT_NE(resumed.err.find("开始查询：" + std::to_string(withoutResult) + "个号牌"), std::string::npos)
      << "only the rows without a result: " << resumed.err.substr(0, 300);
  EXPECT_EQ(CountOf(resumed.out, "\t可用\n") + CountOf(resumed.out, "\t占用\n"), kPlates);
  EXPECT_EQ(List({"show"}).out, resumed.out);
}

}  // namespace
}  // namespace vk::cli
