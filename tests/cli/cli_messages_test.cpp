// velkarin-cli's words for people who script it: every message in Chinese and
// English saying the same, a wrong command line refused in one line, the
// refusals that keep a run from doing useless work (no token, a segments file
// that is not text), why the query service did not answer, who holds the saved
// list, --version and the top-level help.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "app/app.h"
#include "check/check_progress.h"
#include "check/check_summary.h"
#include "check/query_service_address.h"
#include "cli/check_command_line.h"
#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "cli/log_english.h"
#include "fakes/freed_port.h"
#include "fakes/scratch_folder.h"
#include "lists/plate_file.h"
#include "platform/posix/files.h"
#include "platform/sqlite/work_store_opening.h"
#include "text/encoding.h"

namespace vk::cli {
namespace {

// The numbers a text holds, in order.
std::vector<std::string> Numbers(const std::string& text) {
  // Sorted as text, so the two halves may name their numbers in a different order; repeats are
  // kept and must match in count. "10" sorts before "9", which does no harm, since both halves are
  // sorted the same way.
  std::vector<std::string> numbers;
  const std::regex digits("[0-9]+");
  // The iterator keeps a pointer to the regex, so the regex has to be a named object that outlives
  // the loop.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), digits); it != std::sregex_iterator(); ++it)
    numbers.push_back(it->str());
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// A line "中文 / English" whose halves name the same numbers.
void ExpectBothLanguagesSayTheSame(const std::string& line) {
  // The last " / " is the split, because a Chinese half may hold one of its own: "已查询 3 / 5  …"
  // followed by its English. The English half must therefore never contain " / ".
  const std::size_t split = line.rfind(" / ");
  // A failed ASSERT here leaves this helper alone; the calling test goes on with its next line.
  ASSERT_NE(split, std::string::npos) << "no English: " << line;
  const std::string chinese = line.substr(0, split), english = line.substr(split + 3);
  // Three lowercase letters in a row show that there are words after the split. "已查询 3 / 5"
  // without its English would split before the "5" and fail here.
  EXPECT_TRUE(std::regex_search(english, std::regex("[a-z]{3,}"))) << line;
  EXPECT_EQ(Numbers(chinese), Numbers(english)) << line;
}

TEST(CliMessages, ABadCommandLineIsOneBilingualLineThatPointsToTheHelp) {
  // From no command and unknown words to options without a value, values out of range or of the
  // wrong form, surplus arguments and required options left out.
  const std::vector<std::string> cases[] = {
      {},
      {"collect"},
      {"--frobnicate"},
      {"filter", "--colour", "red"},
      {"filter", "--region"},
      {"filter", "a.txt", "b.txt"},
      {"filter", "--shape", "+2"},
      {"filter", "--region", "广东"},
      {"segments", "--portal", "http://127.0.0.1:9", "--glbm", "1", "--hpzl", "02", "--start", "x"},
      {"overdue", "--portal", "ftp://x", "--glbm", "1", "--hpzl", "02"},
      {"overdue", "--portal", "http://127.0.0.1:9", "--glbm", "1", "--hpzl", "02", "extra"},
      {"check", "--account", "demo"},
      {"check", "--service", "http://127.0.0.1:9/query", "--account", "demo", "--line", "0"},
      {"list"},
      {"list", "show", "--status", "good"},
      {"list", "clear", "--status", "taken"},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(args, "粤B12345\n");
    // Labels a failure with the first and last word, such as "filter red"; front() and back() are
    // undefined on an empty vector, hence the separate case.
    const std::string shown = args.empty() ? "(none)" : args.front() + " " + args.back();
    EXPECT_EQ(run.status, kExitUsage) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.err.starts_with("velkarin-cli")) << run.err;
    EXPECT_TRUE(run.err.ends_with("；详见 --help / see --help\n")) << run.err;
    // The closing pointer to the help has a " / " of its own, which the search for the last one
    // would hit, so it is cut off before the halves are compared.
    ExpectBothLanguagesSayTheSame(run.err.substr(0, run.err.find("；详见")));
  }
}

// The logic's lines the command line passes on, as the logic makes them.
TEST(CliMessages, TheLogicsLinesGetTheirEnglishSayingTheSame) {
  PlateFileImport skipped;
  std::vector<std::string> lines;
  // One count alone, the other alone, then both together, since the text may take a different
  // shape for each.
  for (auto [empty, longer] : {std::pair{4, 0}, {0, 2}, {4, 2}}) {
    skipped.emptyLines = empty;
    skipped.skippedLines = longer;
    // The logic's lines are GBK, while WithEnglish is given and compared with UTF-8 here.
    lines.push_back(GbkToUtf8(SkippedLinesText(skipped)));
  }
  // The counts add up: 3 + 1 + 2 + 1 = 7 plates done, which with the 2 remaining makes 9. The time
  // is 3725 s, or 1 h 2 min 5 s.
  CheckTally tally{.total = 9, .remaining = 2, .available = 3, .taken = 1, .overdue = 2, .failed = 1,
                   .stopped = true, .elapsedMs = 3'725'000};
  lines.push_back(GbkToUtf8(CheckStartLine(9, 1, "http://127.0.0.1:8088/query")));
  lines.push_back(GbkToUtf8(CheckStopLine(tally)));
  lines.push_back(GbkToUtf8(CheckEndLine(tally)));
  // The end line is made a second time with 5 s, so that a short duration is translated as well as
  // one of over an hour.
  tally.elapsedMs = 5'000;
  lines.push_back(GbkToUtf8(CheckEndLine(tally)));
  lines.push_back(GbkToUtf8(CheckPauseLine(Gbk("Token错误"))));
  lines.push_back(GbkToUtf8(CheckSlowDownLine(429, 2)));
  lines.push_back(GbkToUtf8(CheckFoundEnoughLine(10)));
  lines.push_back(GbkToUtf8(CheckFailedAgainLine(2)));
  lines.push_back(GbkToUtf8(PlainHttpWarning("http://192.0.2.7/query")));
  for (const CheckProgress& progress : {CheckProgress{0, 5}, CheckProgress{3, 5, 120, -1}, CheckProgress{3, 5, 38, 125}})
    lines.push_back("已查询 " + std::to_string(progress.done) + " / " + std::to_string(progress.total) + "  " +
                    GbkToUtf8(CheckRateText(progress)));
  for (const std::string& line : lines) {
    const std::string both = WithEnglish(line);
    EXPECT_TRUE(both.starts_with(line + " / ")) << "the Chinese half is kept as it is: " << both;
    ExpectBothLanguagesSayTheSame(both);
  }
  EXPECT_EQ(WithEnglish("没有这种说法 1"), "没有这种说法 1") << "a line of no known shape is left alone";
}

TEST(CliMessages, CheckWithoutAnyTokenRefusesToStart) {
  ::unsetenv("VELKARIN_QUERY_TOKEN");
  // Neither source of a token is given. Had the check begun, it would have printed rows and ended
  // with kExitFailed, as it does below for a service that does not answer.
  const CliRun run =
      RunCli({"check", "--service", "http://127.0.0.1:" + std::to_string(test::FreedPort()) + "/query", "--account", "demo"},
             "粤B12345\n粤B23456\n");
  EXPECT_EQ(run.status, kExitUsage) << run.err;
  EXPECT_EQ(run.out, "") << "no plate was asked";
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  for (const char* named : {"--token-file", "VELKARIN_QUERY_TOKEN", "no access token"})
    EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
}

TEST(CliMessages, FilterRefusesASegmentsFileThatIsNotText) {
  test::ScratchFolder folder;
  // The first line is a well-formed segment, so the refusal has to come from the bytes after it,
  // and the empty output shows that this good line is not used either.
  std::string binary = "D123A0 ~\t2019-05-23\n";
  // The length is given because the bytes begin with a NUL: built from the pointer alone, the
  // string would be empty.
  binary += std::string("\0\x01\x02\xff\0", 5) + "\n";
  ASSERT_TRUE(WriteWholeFile(folder.File("segments.bin"), binary));
  // The same bytes once as a named file and once on standard input; both ways must end in the same
  // refusal.
  for (const CliRun& run : {RunCli({"filter", folder.File("segments.bin")}), RunCli({"filter"}, binary)}) {
    EXPECT_EQ(run.status, kExitFailed) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("号段文件不是文本文件"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the segments file is not text"), std::string::npos) << run.err;
  }
}

// The rows keep their "Err.失败"; standard error says why, once.
TEST(CliMessages, AServiceThatDoesNotAnswerIsExplainedOnce) {
  ::setenv("VELKARIN_QUERY_TOKEN", "tok", 1);
  const std::string url = "http://127.0.0.1:" + std::to_string(test::FreedPort()) + "/query";
  const CliRun run = RunCli({"check", "--service", url, "--account", "demo", "--keep-going"}, "粤B1\n粤B2\n粤B3\n");
  ::unsetenv("VELKARIN_QUERY_TOKEN");
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.out, "1\t粤B1\tErr.失败\t失败\n2\t粤B2\tErr.失败\t失败\n3\t粤B3\tErr.失败\t失败\n");
  const std::string said = "查询服务没有应答（连接被拒绝）：" + url + " / the query service did not answer (connection refused): " + url + "\n";
  // Needed before the next check: if the line were missing, find and rfind would both give npos
  // and count as equal.
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << "said more than once: " << run.err;

  // Each reason in both languages; an answer, or a row's own note, is not one.
  for (HttpFailure failure : {HttpFailure::Refused, HttpFailure::HostNotFound, HttpFailure::TimedOut,
                              HttpFailure::NoData, HttpFailure::NoAnswer, HttpFailure::Closed})
    ExpectBothLanguagesSayTheSame(ServiceSilenceLine(failure, "http://h:1/q"));
  for (HttpFailure failure : {HttpFailure::None, HttpFailure::RedirectElsewhere})
    EXPECT_EQ(ServiceSilenceLine(failure, "http://h:1/q"), "");
}

// Another program holds the saved list: which one, and what to do.
TEST(CliMessages, TheStoreLockNamesItsHolderAndWhatToDo) {
  test::ScratchFolder folder;
  // Kept until the test ends, so the commands below, run in this same process, find the store
  // taken.
  WorkStoreOpening held = OpenWorkStore(folder.Path(), StoreUse::Write);
  ASSERT_TRUE(held.store);
  const std::string lockFile = WorkStorePath(folder.Path()) + ".lock";
  struct Case {
    std::string holder;  // the lock file's text
    std::string chinese;
    const char* english;
  };
  // The empty holder must come first: it leaves the lock file as OpenWorkStore wrote it, naming
  // this test process. The later cases overwrite that text, and the message must follow it, down
  // to a general one when no holder can be read from it.
  const Case cases[] = {
      {"", "正被 " + std::string(program_invocation_short_name) + " 进程 " + std::to_string(::getpid()),
       "wait for it to end"},
      {"4321 velkarin\n", "正被窗口程序 velkarin 进程 4321 使用", "close its window"},
      {"4321 velkarin-cli\n", "正被 velkarin-cli 进程 4321 使用", "wait for it to end"},
      {"garbage", "正被另一个 Velkarin 程序使用", "close the Velkarin查号软件 window, or wait for velkarin-cli"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the command reads it.
    if (!c.holder.empty()) std::ofstream(lockFile, std::ios::trunc) << c.holder;
    const CliRun run = RunCli({"list", "add", "--data-dir", folder.Path()}, "粤B12345\n");
    EXPECT_EQ(run.status, kExitFailed);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.chinese), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.english), std::string::npos) << run.err;
    // The final newline is dropped; the process number, where there is one, must stand in both
    // halves.
    ExpectBothLanguagesSayTheSame(run.err.substr(0, run.err.size() - 1));
  }
}

TEST(CliMessages, VersionAndATopLevelHelpThatNamesEveryCommandsOptions) {
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.out, std::string("velkarin-cli ") + kProgramVersion + "\n");

  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_NE(help.out.find("velkarin-cli COMMAND --help"), std::string::npos);
  // Two hyphens, a letter and at least one more letter or hyphen, so a bare "--" in the text is
  // not taken for an option.
  const std::regex option("--[a-z][a-z-]+");
  for (const char* command : {"filter", "segments", "overdue", "check", "list"}) {
    const CliRun own = RunCli({command, "--help"});
    ASSERT_EQ(own.status, kExitOk) << command;
    // This goes one way: an option in a command's own help must appear in the top-level help, but
    // not the reverse. The search is for a substring, so a longer option beginning with the same
    // letters would satisfy it too.
    for (auto it = std::sregex_iterator(own.out.begin(), own.out.end(), option); it != std::sregex_iterator(); ++it)
      EXPECT_NE(help.out.find(it->str()), std::string::npos) << command << " " << it->str();
  }
}

}  // namespace
}  // namespace vk::cli
