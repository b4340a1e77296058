// velkarin-cli check against the query service stand-in: rows printed in list
// order with their results, notes kept on one line, the exports (to files,
// links or standard output), the token from the environment or a file, the
// line number, redirects that would carry the token away, and the exit codes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/command_line.h"
#include "cli/cli_run.h"
#include "fakes/scratch_folder.h"
#include "integration/service_process.h"
#include "platform/posix/files.h"
#include "text/encoding.h"
#include "web/http_request.h"
#include "web/url_utils.h"

namespace vk::cli {
namespace {

class CliCheck : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1); }
  void TearDown() override { ::unsetenv("VELKARIN_QUERY_TOKEN"); }
  test::ScratchFolder folder_;
};

TEST_F(CliCheck, PrintsEveryRowInListOrderAndWritesTheExports) {
  test::ServiceProcess service({"--query-token", "tok", "--query-answer", "粤B11111=已占用",
                                "--query-answer", "粤B22222=第一行\r\n第二\t列", "--query-fault", "粤B33333=drop"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::string available = folder_.Path() + "/available.txt", failed = folder_.Path() + "/failed.txt";
  const CliRun run = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo",
                             "--available-out", available, "--failed-out", failed},
                            "粤B12345\n粤B11111\n粤B22222\n粤B33333\n粤BD12345\n");
  EXPECT_EQ(run.status, kExitFailed) << run.err;
  EXPECT_EQ(run.out,
            "1\t粤B12345\t由外部导入\t可用\n"
            "2\t粤B11111\t由外部导入\t占用\n"
            "3\t粤B22222\t第一行\\r\\n第二\\t列\t失败\n"
            "4\t粤B33333\tErr.失败\t失败\n"
            "5\t粤BD12345\t由外部导入\t可用\n");
  EXPECT_NE(run.err.find("开始查询：5个号牌，线路1，查询服务 127.0.0.1:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("已查询 0 / 5  速度：计算中"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("查询结束：可用2，占用1，逾期0，失败2，用时"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("已停止"), std::string::npos) << run.err;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(available, bytes));
  EXPECT_EQ(bytes, Gbk("粤B12345\r\n粤BD12345\r\n"));
  ASSERT_TRUE(ReadWholeFile(failed, bytes));
  EXPECT_EQ(bytes, Gbk("粤B22222\r\n粤B33333\r\n"));
}

TEST_F(CliCheck, ExitsZeroWhenEveryRowIsAnsweredAndSendsTheChosenLine) {
  test::ServiceProcess service({"--query-token", "tok", "--query-ending", "8=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::string plates = folder_.Path() + "/plates.txt", overdue = folder_.Path() + "/overdue.txt";
  ASSERT_TRUE(WriteWholeFile(plates, Gbk("粤B12345\r\n粤B12348\r\n粤B99999\r\nA1\r\n")));
  // "丄" is 81 41 in GBK: its trail byte is an "A", yet "A1" is not inside "丄1"
  // (matches count only at character starts, as in the window).
  ASSERT_TRUE(WriteWholeFile(overdue, Gbk("粤B99999\r\n丄1\r\n")));
  const CliRun run = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo", "--line",
                             "3", "--overdue", overdue, plates});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "1\t粤B12345\t由外部导入\t可用\n2\t粤B12348\t由外部导入\t占用\n3\t粤B99999\t由外部导入\t逾期\n"
            "4\tA1\t由外部导入\t可用\n");
  const std::string received =
      SendHttpRequest(service.BaseUrl() + "/query/received?plate=" + UrlEncode(Gbk("粤B12345"), true, true));
  EXPECT_TRUE(received.ends_with("&id=demo&Token=tok&hphma=%E7%B2%A4B&line=3")) << received;
}

TEST_F(CliCheck, AWrongTokenIsTheServicesAnswerAndFails) {
  ::setenv("VELKARIN_QUERY_TOKEN", "wrong", 1);
  test::ServiceProcess service({"--query-token", "tok"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const CliRun run = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo"}, "粤B12345\n");
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.out, "1\t粤B12345\tToken错误\t失败\n");
  EXPECT_EQ(run.err.find("wrong"), std::string::npos);  // the token is never echoed
}

// On a service that keeps answering the same wrong text the run stops after
// five answers (two may be in flight then), prints every row and fails;
// --keep-going asks every plate all the same.
TEST_F(CliCheck, TheSameWrongAnswerFiveTimesStopsTheRunUnlessToldToKeepGoing) {
  test::ServiceProcess service({"--query-token", "tok"});
  ASSERT_TRUE(service.Started()) << service.Output();
  std::string plates;
  for (int i = 0; i < 9; ++i) plates += "粤B1234" + std::to_string(i) + "\n";
  const std::vector<std::string> args = {"check", "--service", service.BaseUrl() + "/query", "--account", "demo"};
  auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };

  ::setenv("VELKARIN_QUERY_TOKEN", "wrong", 1);
  const CliRun stopped = RunCli(args, plates);
  EXPECT_EQ(stopped.status, kExitFailed);
  EXPECT_EQ(count(stopped.out, "\n"), 9) << stopped.out;
  const int answered = count(stopped.out, "\tToken错误\t失败\n");
  EXPECT_TRUE(answered == 5 || answered == 6) << stopped.out;
  EXPECT_EQ(count(stopped.out, "\t由外部导入\t未查\n"), 9 - answered) << stopped.out;
  EXPECT_NE(stopped.err.find("查询暂停：连续5个号牌的回答都是“Token错误”"), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.err.find("已停止：已查询" + std::to_string(answered) + "个，剩余" + std::to_string(9 - answered) + "个"),
            std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find("查询结束：可用0，占用0，逾期0，失败" + std::to_string(answered) + "，用时"), std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find("--keep-going"), std::string::npos) << stopped.err;

  ::setenv("VELKARIN_QUERY_TOKEN", "wrong", 1);
  std::vector<std::string> keepGoing = args;
  keepGoing.push_back("--keep-going");
  const CliRun all = RunCli(keepGoing, plates);
  EXPECT_EQ(all.status, kExitFailed);
  EXPECT_EQ(count(all.out, "\tToken错误\t失败\n"), 9) << all.out;
  EXPECT_EQ(all.err.find("查询暂停"), std::string::npos) << all.err;
  EXPECT_NE(all.err.find("查询结束：可用0，占用0，逾期0，失败9，用时"), std::string::npos) << all.err;
}

// What "velkarin-cli filter" prints goes straight in: the plate from the
// second field, the note from the third; empty lines are skipped and counted.
TEST_F(CliCheck, ReadsTheRowsFilterPrints) {
  test::ServiceProcess service({"--query-token", "tok", "--query-answer", "粤B267V9=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const CliRun run = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo"},
                            "1\t粤B267V8\t2026-11-21\n\n2\t粤B267V9\t2026-11-21\n");
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, "1\t粤B267V8\t2026-11-21\t可用\n2\t粤B267V9\t2026-11-21\t占用\n");
  EXPECT_NE(run.err.find("跳过1个空行"), std::string::npos) << run.err;
}

// Nothing is asked for a file that is not text; lines that cannot be plates
// are skipped and counted.
TEST_F(CliCheck, APlatesFileThatIsNotTextFailsAndLongLinesAreSkipped) {
  test::ServiceProcess service({"--query-token", "tok"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::vector<std::string> args = {"check", "--service", service.BaseUrl() + "/query", "--account", "demo"};
  const CliRun binary = RunCli(args, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(binary.status, kExitFailed);
  EXPECT_NE(binary.err.find("号牌文件不是文本文件"), std::string::npos) << binary.err;
  EXPECT_EQ(binary.out, "");

  ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);  // the first run took it out of the environment
  const CliRun longLine = RunCli(args, "粤B12345\n" + std::string(40, '8') + "\n");
  EXPECT_EQ(longLine.status, 0) << longLine.err;
  EXPECT_EQ(longLine.out.find("88888888"), std::string::npos) << longLine.out;
  EXPECT_NE(longLine.err.find("跳过1行（超过32字节，不是号牌）"), std::string::npos) << longLine.err;
}

TEST_F(CliCheck, BadCommandLinesExitTwoWithoutAsking) {
  const std::vector<std::vector<std::string>> cases = {
      {"check", "--account", "demo"},
      {"check", "--service", "127.0.0.1:8/query", "--account", "demo"},
      {"check", "--service", "ftp://127.0.0.1/query", "--account", "demo"},
      {"check", "--service", "http://127.0.0.1:9/query"},
      {"check", "--service", "http://127.0.0.1:9/query", "--account", "demo", "--line", "0"},
      {"check", "--service", "http://127.0.0.1:9/query", "--account", "demo", "--line", "x"},
      {"check", "--service", "http://127.0.0.1:9/query", "--account", "demo", "a.txt", "b.txt"},
      {"check", "--service", "http://127.0.0.1:9/query", "--account", "demo", "--bogus"},
      {"check", "--service", "http://127.0.0.1:9/query", "--account", "demo", "--available-out", "-",
       "--failed-out", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    const CliRun run = RunCli(args, "粤B12345\n");
    EXPECT_EQ(run.status, kExitUsage) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("velkarin-cli check"), std::string::npos);
  }
}

// Two exports into one file would leave only the one written last: names
// that are one file (by device and inode, or one path not made yet) are
// refused before anything is asked.
TEST_F(CliCheck, TwoExportsIntoOneFileAreRefused) {
  const std::string file = folder_.File("plates.txt"), link = folder_.File("link.txt");
  ASSERT_TRUE(WriteWholeFile(file, "kept\r\n"));
  std::filesystem::create_symlink(file, link);
  const std::pair<std::string, std::string> cases[] = {
      {"-", "/dev/stdout"},
      {"/dev/stdout", "/proc/self/fd/1"},
      {file, link},
      {file, folder_.Path() + "/./plates.txt"},
      {folder_.File("new.txt"), folder_.Path() + "/../" + std::filesystem::path(folder_.Path()).filename().string() + "/new.txt"},
  };
  for (const auto& [available, failed] : cases) {
    SCOPED_TRACE(available + " " + failed);
    const CliRun run = RunCli({"check", "--service", "http://127.0.0.1:9/query", "--account", "demo",
                               "--available-out", available, "--failed-out", failed},
                              "粤B12345\n");
    EXPECT_EQ(run.status, kExitUsage) << run.err;
    EXPECT_NE(run.err.find("是同一个文件"), std::string::npos) << run.err;
  }
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("new.txt")));
}

// The token leaves the environment as soon as the command starts, whatever
// it then does, so nothing the program starts can inherit it.
TEST_F(CliCheck, TheTokenVariableIsReadThenRemovedFromTheEnvironment) {
  test::ServiceProcess service({"--query-token", "tok"});
  ASSERT_TRUE(service.Started()) << service.Output();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"a run", {"check", "--service", service.BaseUrl() + "/query", "--account", "demo"}, kExitOk,
       "1\t粤B12345\t由外部导入\t可用\n"},
      {"a bad command line", {"check", "--account", "demo"}, kExitUsage, ""},
      {"help", {"check", "--help"}, kExitOk, "<help>"},
  };
  for (const Case& c : cases) {
    ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
    const CliRun run = RunCli(c.args, "粤B12345\n");
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    if (c.out == "<help>") {
      EXPECT_NE(run.out.find("--token-file"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out) << c.what;
    }
    EXPECT_EQ(std::getenv("VELKARIN_QUERY_TOKEN"), nullptr) << c.what << ": the token stayed in the environment";
  }
}

TEST_F(CliCheck, ATokenFileIsTrimmedPreferredAndWarnedAboutWhenOthersMayReadIt) {
  test::ServiceProcess service({"--query-token", "file-tok"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::string tokenFile = folder_.File("token");
  const CliRun missing = RunCli(
      {"check", "--service", service.BaseUrl() + "/query", "--account", "demo", "--token-file", folder_.File("none")},
      "粤B12345\n");
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_NE(missing.err.find("cannot read the token file"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(SendHttpRequest(service.BaseUrl() + "/query/received"), "") << "nothing was asked";

  struct Case {
    std::string contents;
    mode_t mode;
    bool warned;
  };
  const Case cases[] = {{"file-tok\n", 0600, false}, {"file-tok\r\n", 0400, false}, {"file-tok", 0640, true},
                        {"file-tok\n", 0604, true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(tokenFile, c.contents));
    ASSERT_EQ(::chmod(tokenFile.c_str(), c.mode), 0);
    // The variable holds another token: the file named on the command line wins.
    ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
    const CliRun run = RunCli(
        {"check", "--service", service.BaseUrl() + "/query", "--account", "demo", "--token-file", tokenFile},
        "粤B12345\n");
    SCOPED_TRACE(testing::Message() << std::oct << c.mode);
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "1\t粤B12345\t由外部导入\t可用\n");
    EXPECT_EQ(run.err.find("readable by group or others") != std::string::npos, c.warned) << run.err;
    EXPECT_EQ(run.err.find("file-tok"), std::string::npos) << "the token is never echoed";
    ::chmod(tokenFile.c_str(), 0600);
  }
}

// A token file may be any readable name: a pipe of the shell's (<(…)) or
// standard input.
TEST_F(CliCheck, ATokenFileMayBeAPipe) {
  test::ServiceProcess service({"--query-token", "file-tok"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::string plates = folder_.File("plates.txt");
  ASSERT_TRUE(WriteWholeFile(plates, "粤B12345\n"));
  const std::string check =
      std::string(VELKARIN_CLI) + " check --service " + service.BaseUrl() + "/query --account demo ";
  const std::string ways[] = {"printf 'file-tok\\n' | " + check + "--token-file /dev/stdin " + plates,
                              "bash -c '" + check + "--token-file <(printf file-tok) " + plates + "'"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    const ShellRun run = RunShell(way + " 2>/dev/null");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1\t粤B12345\t由外部导入\t可用\n");
  }
}

// /proc/<pid>/environ shows the environment the program was started with
// to every program of the same user: once read, the token is gone from it.
TEST_F(CliCheck, TheTokenVariableLeavesNoTraceInTheStartingEnvironment) {
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    char variable[] = "VELKARIN_QUERY_TOKEN=secret-token-4711";
    char* const environment[] = {variable, nullptr};
    ::execle(VELKARIN_CLI, VELKARIN_CLI, "check", "--service", "http://127.0.0.1:9/query", "--account", "demo",
             static_cast<char*>(nullptr), environment);
    ::_exit(127);
  }
  ::close(input[0]);
  // The command takes the token before anything else, then reads its plates
  // from standard input, where it waits for this test.
  const std::string proc = "/proc/" + std::to_string(child);
  const std::string readingInput = std::to_string(SYS_read) + " 0x0 ";
  bool reading = false;
  for (const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !reading && std::chrono::steady_clock::now() < bound;) {
    std::string syscall;
    reading = ReadNamedFile(proc + "/syscall", syscall) && syscall.starts_with(readingInput);
  }
  std::string environment;
  const bool read = ReadNamedFile(proc + "/environ", environment);
  ::close(input[1]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(reading) << "the command never came to read its plates";
  ASSERT_TRUE(read);
  EXPECT_NE(environment.find("VELKARIN_QUERY_TOKEN"), std::string::npos) << "the place stays, blanked";
  EXPECT_EQ(environment.find("secret-token-4711"), std::string::npos);
}

TEST_F(CliCheck, AnExportToStandardOutputTakesTheResultRowsPlace) {
  test::ServiceProcess service({"--query-token", "tok", "--query-answer", "粤B11111=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::string failed = folder_.File("failed-latest.txt"), target = folder_.File("failed-2026.txt");
  std::filesystem::create_symlink(target, failed);
  const CliRun run = RunCli({"check", "--service", service.BaseUrl() + "/query", "--account", "demo",
                             "--available-out", "-", "--failed-out", failed},
                            "粤B12345\n粤B11111\n粤B12346\n");
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, Gbk("粤B12345\r\n粤B12346\r\n"));
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_TRUE(std::filesystem::is_symlink(failed)) << "the link was replaced by a file";
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "");  // no row failed
}

// The form carries the token: a redirect to another port (a 307 would send
// the form again) is not followed, the row fails and says why, and the other
// server never hears of the request.
TEST_F(CliCheck, ARedirectToAnotherPlaceIsNotFollowedAndTheRowSaysSo) {
  test::ServiceProcess elsewhere({});
  test::ServiceProcess redirecting({"--probe"});
  ASSERT_TRUE(elsewhere.Started()) << elsewhere.Output();
  ASSERT_TRUE(redirecting.Started()) << redirecting.Output();
  const std::string service =
      redirecting.BaseUrl() + "/probe/redirect?status=307&to=" + UrlEncode(elsewhere.BaseUrl() + "/query", true);
  const CliRun run = RunCli({"check", "--service", service, "--account", "demo"}, "粤B12345\n");
  EXPECT_EQ(run.status, kExitFailed) << run.err;
  EXPECT_EQ(run.out, "1\t粤B12345\tErr.失败：查询服务要求转到别的协议、主机或端口，请求带有访问令牌，没有跟随\t失败\n");
  EXPECT_EQ(SendHttpRequest(elsewhere.BaseUrl() + "/query/received"), "") << "the token went elsewhere";
}

TEST_F(CliCheck, PlainHttpToAnotherMachineIsWarnedAbout) {
  // No plates: nothing is sent, the warning comes all the same.
  const CliRun far = RunCli({"check", "--service", "http://192.0.2.7:8088/query", "--account", "demo"}, "");
  EXPECT_EQ(far.status, kExitOk) << far.err;
  EXPECT_NE(far.err.find("明文"), std::string::npos) << far.err;
  EXPECT_NE(far.err.find("192.0.2.7"), std::string::npos) << far.err;
  for (const char* quiet : {"https://192.0.2.7:8443/query", "http://127.0.0.1:9/query", "http://localhost:9/query"}) {
    ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
    const CliRun run = RunCli({"check", "--service", quiet, "--account", "demo"}, "");
    EXPECT_EQ(run.err.find("明文"), std::string::npos) << quiet << ": " << run.err;
  }
}

TEST_F(CliCheck, TheRealProgramTakesTheTokenFromItsEnvironment) {
  test::ServiceProcess service({"--query-token", "from-env", "--query-answer", "粤B11111=已占用"});
  ASSERT_TRUE(service.Started()) << service.Output();
  const std::string plates = folder_.Path() + "/plates.txt";
  ASSERT_TRUE(WriteWholeFile(plates, "粤B12345\r\n粤B11111\r\n"));
  const std::string command = "VELKARIN_QUERY_TOKEN=from-env '" + std::string(VELKARIN_CLI) + "' check --service " +
                              service.BaseUrl() + "/query --account demo < '" + plates + "' 2>/dev/null";
  const ShellRun run = RunShell(command);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1\t粤B12345\t由外部导入\t可用\n2\t粤B11111\t由外部导入\t占用\n");
}

}  // namespace
}  // namespace vk::cli
