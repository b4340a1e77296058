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
#include <thread>

#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "fakes/scratch_folder.h"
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
  CliRun List(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), "list");
    args.insert(args.begin() + 2, {"--data-dir", folder_.Path()});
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
