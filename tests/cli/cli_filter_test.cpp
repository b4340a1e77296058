// velkarin-cli filter: segments in (file or standard input, UTF-8 or GBK),
// plate rows out (UTF-8 lines or a GBK plate file: to a file, a link, a FIFO
// or standard output), options and their errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "text/encoding.h"
#include "cli/command_line.h"
#include "cli/cli_run.h"
#include "core/lists_test_support.h"
#include "platform/posix/files.h"

extern char** environ;

namespace vk::cli {
namespace {

// The output lines a filter run must print for these plates (UTF-8), numbered from 1.
std::string Rows(const std::vector<std::pair<std::string, std::string>>& plateAndNote) {
  std::string rows;
  int number = 0;
  for (const auto& [plate, note] : plateAndNote) rows += std::to_string(++number) + "\t" + plate + "\t" + note + "\n";
  return rows;
}

TEST(CliFilter, ReadsSegmentsFromStandardInputWithTheWindowsDefaults) {
  // 1230 … 1329 with "8,68,69" but no "4" or "37": the first few.
  CliRun run = RunCli({"filter"}, "D123A0 ~ D132A9\t2019-05-23\n");
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(run.out.starts_with(Rows({{"京D123A8", "2019-05-23"}, {"京D125A8", "2019-05-23"}})));
  EXPECT_NE(run.out.find("京D126A9\t2019-05-23\n"), std::string::npos);
  EXPECT_EQ(run.out.find("D123A4"), std::string::npos);
}

TEST(CliFilter, OptionsChooseRegionAndPatternsAndAnEmptyArgumentIsAnEmptyPattern) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {{"filter", "--region", "广东-粤O", "--include", "69", "--exclude", ""}, "D123A0 ~\td\n",
       Rows({{"粤D126A9", "d"}})},
      {{"filter", "--region=广东-粤O", "--include=888", "--exclude="}, "A8A8A0 ~\n", Rows({{"粤A8A8A8", ""}})},
      // Every candidate passes: one hundred rows.
      {{"filter", "--include", "", "--exclude", "", "--region", "广东-粤O"}, "A0000B ~\t\n", ""},
      // GBK input with "\r\n" reads like UTF-8 input.
      {{"filter", "--include", "1329"}, Gbk("学1230A ~\t二〇一九\r\n"), Rows({{"京学1329A", "二〇一九"}})},
      // Lines without a template give nothing; two segments keep their order.
      {{"filter", "--include", "5555,6666"}, "no segment here\nA5555B ~\tx\nA6666B ~\ty\n",
       Rows({{"京A5555B", "x"}, {"京A6666B", "y"}})},
  };
  for (const Case& c : cases) {
    CliRun run = RunCli(c.args, c.input);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    if (c.out.empty()) {
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 100) << c.args[1];
      EXPECT_TRUE(run.out.ends_with("100\t粤A0099B\t\n"));
    } else {
      EXPECT_EQ(run.out, c.out) << c.args[1];
    }
  }
}

TEST(CliFilter, WritesAGbkPlateFileWithOut) {
  test::ScratchFolder folder;
  const std::string segments = folder.File("号段.txt"), plates = folder.File("号牌.txt");
  ASSERT_TRUE(WriteWholeFile(segments, "\xEF\xBB\xBF" "A8A8A0 ~\t2019\r\nB8B8B0 ~\t2020\r\n"));
  CliRun run = RunCli({"filter", "--region", "广东-粤O", "--include", "888", "--out", plates, segments});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, "");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(plates, bytes));
  EXPECT_EQ(bytes, Gbk("粤A8A8A8\r\n粤B8B8B8\r\n"));
}

// --out names what the user means: "-" standard output, a link its target, a
// FIFO its reader. None of them is replaced by a file.
TEST(CliFilter, OutToStandardOutputALinkOrAFifoWritesWhatTheNameStandsFor) {
  test::ScratchFolder folder;
  const std::vector<std::string> filter = {"filter", "--region", "广东-粤O", "--include", "888"};
  const std::string input = "A8A8A0 ~\t2019\r\nB8B8B0 ~\t2020\r\n";
  const std::string plateFile = Gbk("粤A8A8A8\r\n粤B8B8B8\r\n");
  auto with = [&filter](std::vector<std::string> more) {
    std::vector<std::string> args = filter;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };

  const CliRun toStdout = RunCli(with({"--out", "-"}), input);
  EXPECT_EQ(toStdout.status, kExitOk) << toStdout.err;
  EXPECT_EQ(toStdout.out, plateFile);  // the GBK plate file, no numbered rows
  EXPECT_NE(toStdout.err.find("wrote 2 plates"), std::string::npos) << toStdout.err;
  EXPECT_FALSE(std::filesystem::exists("-"));

  const std::string target = folder.File("plates-2026.txt"), link = folder.File("plates.txt");
  ASSERT_TRUE(WriteWholeFile(target, "old\r\n"));
  std::filesystem::create_symlink(target, link);
  const CliRun toLink = RunCli(with({"--out", link}), input);
  EXPECT_EQ(toLink.status, kExitOk) << toLink.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, plateFile);

  // The reading end is open before the run (a writer then finds its reader
  // at once) and read after it: the few bytes wait in the pipe.
  const std::string fifo = folder.File("plates.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  const CliRun toFifo = RunCli(with({"--out", fifo}), input);
  EXPECT_EQ(toFifo.status, kExitOk) << toFifo.err;
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(readEnd);
  EXPECT_EQ(received, plateFile);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced by a file";
}

TEST(CliFilter, ReportsBadCommandLinesAndFilesItCannotUse) {
  test::ScratchFolder folder;
  ASSERT_TRUE(WriteWholeFile(folder.File("file"), "x"));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* inErr;
  };
  const Case cases[] = {
      {{"filter", "--colour", "red"}, kExitUsage, "--colour"},
      {{"filter", "--region"}, kExitUsage, "--region"},
      {{"filter", "a.txt", "b.txt"}, kExitUsage, "only one segments file"},
      {{"collect"}, kExitUsage, "collect"},
      {{}, kExitUsage, "no command given"},
      {{"filter", folder.File("missing.txt")}, kExitFailed, "missing.txt"},
      {{"filter", "--out", folder.File("file/out.txt"), folder.File("file")}, kExitFailed, "file/out.txt"},
      // --out writes a file, it never makes folders for it.
      {{"filter", "--out", folder.File("no-such-folder/out.txt")}, kExitFailed, "无法写入"},
      // A region without a province would give plates without one.
      {{"filter", "--region", "广东"}, kExitUsage, "--region"},
      {{"filter", "--region", "广东-"}, kExitUsage, "--region"},
  };
  for (const Case& c : cases) {
    CliRun run = RunCli(c.args, "A8A8A0 ~\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CliFilter, PatternsWithoutADigitAreNamedInAWarning) {
  const CliRun run = RunCli({"filter", "--include", "8,abc,", "--exclude", "x9,四"}, "D123A0 ~\t2019-05-23\n");
  EXPECT_EQ(run.status, kExitOk) << run.err;
  for (const char* named : {"“abc”", "“四”"}) EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
  // A pattern with a digit, and the empty pattern between two commas, are no mistake.
  for (const char* unnamed : {"“8”", "“x9”", "“”"}) EXPECT_EQ(run.err.find(unnamed), std::string::npos) << run.err;
  EXPECT_NE(run.out, "");
}

// The real program with its output redirected by the shell: a name of a
// descriptor it has open is written through that descriptor, so a file the
// shell opened for appending keeps what it held.
TEST(CliFilter, ANameOfAnOpenDescriptorIsWrittenThroughItNeverReopened) {
  test::ScratchFolder folder;
  const std::string segments = folder.File("segments.txt"), appended = folder.File("app.txt");
  ASSERT_TRUE(WriteWholeFile(segments, "A8A8A0 ~\t2019\r\nB8B8B0 ~\t2020\r\n"));
  ASSERT_TRUE(WriteWholeFile(appended, "before\n"));
  const std::string plateFile = Gbk("粤A8A8A8\r\n粤B8B8B8\r\n");
  std::string expected = "before\n";
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/stdout", ">>"}, {"/proc/self/fd/3", "3>>"}, {"/dev/fd/4", "4>>"}};
  for (const auto& [name, redirect] : cases) {
    SCOPED_TRACE(name);
    const ShellRun run = RunShell(std::string(VELKARIN_CLI) + " filter --region 广东-粤O --include 888 --out " + name +
                                  " " + segments + " " + redirect + " " + appended + " 2>/dev/null");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.status, 0);
    expected += plateFile;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(appended, bytes));
    EXPECT_EQ(bytes, expected);
  }
}

// One line in no encoding is left out and counted; the others read as they
// are, their control characters written out.
TEST(CliFilter, ABadLineIsCountedAndControlCharactersArePrintedEscaped) {
  const CliRun run = RunCli({"filter", "--region", "广东-粤O", "--include", "69"},
                            "D123A0 ~ D132A9\t2019年\x1b[2J\nD123A0 ~\t\xFF\n");
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, "1\t粤D126A9\t2019年\\x1B[2J\n");
  EXPECT_NE(run.err.find("已跳过 1 行（编码无法识别）"), std::string::npos) << run.err;
}

TEST(CliFilter, LinesThatAreNoSegmentAreCountedOnStandardError) {
  const CliRun some = RunCli({"filter", "--include", ""}, "no segment here\nA5555B ~\tx\n\nAB12 ~\ty\n");
  EXPECT_EQ(some.status, kExitOk) << some.err;
  EXPECT_NE(some.err.find("已跳过 3 行"), std::string::npos) << some.err;
  const CliRun none = RunCli({"filter"}, "A5555B ~\tx\n");
  EXPECT_EQ(none.err.find("已跳过"), std::string::npos) << none.err;
}

TEST(CliFilter, ShapeKeepsOnlyCandidatesThatPassThePatternsAndFitAShape) {
  // 1100 … 1199: AABB fits 11BB but for 1111, +3 fits 1123.
  const std::string elevens = Rows({{"京D110A0", "d"}, {"京D112A2", "d"}, {"京D112A3", "d"}, {"京D113A3", "d"},
                                    {"京D114A4", "d"}, {"京D115A5", "d"}, {"京D116A6", "d"}, {"京D117A7", "d"},
                                    {"京D118A8", "d"}, {"京D119A9", "d"}});
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"filter", "--include", "", "--exclude", "", "--shape", "AABB,+3"}, elevens},
      {{"filter", "--include", "", "--exclude", "", "--shape= AABB ，+3,"}, elevens},
      // The patterns still apply.
      {{"filter", "--include", "5", "--exclude", "", "--shape", "AABB"}, Rows({{"京D115A5", "d"}})},
      // A letter may equal a digit character: A0$ fits 1100 as well as 1150.
      {{"filter", "--include", "5,00", "--exclude", "", "--shape", "A0$"}, Rows({{"京D110A0", "d"}, {"京D115A0", "d"}})},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args, "D110A0 ~\td\n");
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, c.out) << c.args.back();
  }
  // An empty or blank list filters as before.
  for (const char* blank : {"", " , "}) {
    const CliRun run = RunCli({"filter", "--include", "", "--exclude", "", "--shape", blank}, "D110A0 ~\td\n");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 100) << blank;
  }
}

TEST(CliFilter, ATokenThatIsNoShapeExitsWithTwoNamingIt) {
  struct Case {
    const char* shape;
    const char* named;
  };
  const Case cases[] = {{"x", "“x”"},     {"+2", "“+2”"}, {"-11", "“-11”"}, {"^", "“^”"},
                        {"$", "“$”"},     {"ABCDEFGHIJK", "“ABCDEFGHIJK”"},  {"AABB, 号 ,+3", "“号”"}};
  for (const Case& c : cases) {
    const CliRun run = RunCli({"filter", "--include", "", "--shape", c.shape}, "D110A0 ~\td\n");
    EXPECT_EQ(run.status, kExitUsage) << c.shape;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.shape;
  }
}

TEST(CliFilter, HelpSpeaksChineseAndEnglish) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"filter", "--help"}}) {
    CliRun run = RunCli(args);
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_NE(run.out.find("用法"), std::string::npos);
    EXPECT_NE(run.out.find("Usage"), std::string::npos);
    EXPECT_NE(run.out.find("filter"), std::string::npos);
  }
}

TEST(CliProgram, FiltersWhatItIsPipedAndExitsWithZero) {
  test::ScratchFolder folder;
  const std::string segments = folder.File("segments.txt");
  ASSERT_TRUE(WriteWholeFile(segments, "D123A0 ~\t2019-05-23\n"));
  const std::string command = std::string("'") + VELKARIN_CLI + "' filter --include 69 < '" + segments + "'";
  const ShellRun run = RunShell(command);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Rows({{"京D126A9", "2019-05-23"}}));
}

// As "--out /dev/stdout" does: a link into /proc/self/fd leads to whatever
// the program has open there, here the pipe to the test. The link is the
// test's own, in a scratch folder; the system's /dev/stdout is never named.
TEST(CliProgram, OutThroughALinkToItsStandardOutputGoesDownThePipe) {
  test::ScratchFolder folder;
  const std::string segments = folder.File("segments.txt"), link = folder.File("stdout");
  ASSERT_TRUE(WriteWholeFile(segments, "D123A0 ~\t2019-05-23\n"));
  std::filesystem::create_symlink("/proc/self/fd/1", link);
  const ShellRun run = RunShell(std::string("'") + VELKARIN_CLI + "' filter --include 69 --out '" + link + "' < '" +
                                segments + "' 2>/dev/null");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Gbk("京D126A9\r\n"));
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced by a file";
}

TEST(CliProgram, AnOutputNobodyReadsIsAFailureNotADeathBySignal) {
  test::ScratchFolder folder;
  const std::string segments = folder.File("segments.txt");
  ASSERT_TRUE(WriteWholeFile(segments, "D123A0 ~\t2019-05-23\n"));
  // A pipe whose reading end is closed before the program starts: its first
  // write of a row already finds nobody reading.
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  close(output[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, segments.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // The test's own runner may ignore or block SIGPIPE; the program must not
  // rely on that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal, none;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(VELKARIN_CLI), const_cast<char*>("filter"), const_cast<char*>("--include"),
                  const_cast<char*>("69"), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, VELKARIN_CLI, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(output[1]);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitFailed);
}

}  // namespace
}  // namespace vk::cli
