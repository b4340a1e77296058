// velkarin-cli segments and overdue against the demo portal of
// velkarin-services: output lines, log on standard error, exit codes, the
// day's file, and a real pipe into velkarin-cli filter.

#include <gtest/gtest.h>

#include <ctime>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/command_line.h"
#include "cli/cli_run.h"
#include "fakes/scratch_folder.h"
#include "integration/service_process.h"
#include "integration/test_certificates.h"
#include "platform/posix/files.h"
#include "text/text_routines.h"
#include "web/http_request.h"

namespace vk::cli {
namespace {

using test::ServiceProcess;

// The tests compare the size of this list with the number of rows, so they count on a final
// newline adding no empty entry.
std::vector<std::string> Lines(const std::string& text) { return SplitText(text, "\n"); }

// The portal keeps the count and leaves this query out of it: the overdue test asks twice and
// expects 3 both times. The sign-in of SignedIn is counted, so a test that uses it expects one
// request more than the pages collected.
int RequestCount(const ServiceProcess& portal) { return TextToInt(SendHttpRequest(portal.BaseUrl() + "/demo/requests")); }

// A scratch folder with a cookie file of a signed-in session of portal.
struct SignedIn {
  // Must stay above cookieFile: members are initialised in the order they are declared, and
  // cookieFile asks folder for its path.
  test::ScratchFolder folder{"velkarin-cli"};
  std::string cookieFile = folder.File("cookies.txt");
  // The portal must already be running, since the sign-in request goes out at once; the tests
  // assert Started() first.
  explicit SignedIn(const ServiceProcess& portal) {
    std::string cookies;
    // The redirect is not followed, because the cookies are taken from the login answer itself and
    // a second request would upset the counts the tests check.
    SendHttpRequest(portal.BaseUrl() + "/m/login",
                    {.method = kHttpPost, .body = "username=demo", .cookieText = &cookies, .noRedirect = true});
    WriteWholeFile(cookieFile, cookies + "\n");
  }
};

TEST(CliCollect, SegmentsPrintsOneSegmentAndDatePerLineAndFilterReadsThem) {
  // Pages hold 20 entries, so 23 take a full page and a partial one, and the run has to go past
  // the first.
  ServiceProcess portal({"--portal-segments", "23"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  SignedIn session(portal);
  const CliRun run = RunCli({"segments", "--portal", portal.BaseUrl(), "--glbm", "440300", "--hpzl", "02", "--start",
                             "2026-11-01", "--end", "2026-11-30", "--cookie-file", session.cookieFile});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 23u);
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = SplitText(line, "\t");
    // Stops the test here, because fields[1] is read below and would lie past the end of a shorter
    // list.
    ASSERT_EQ(fields.size(), 2u) << line;
    // 6 characters, 3 for " ~ ", then 6 again make 15.
    EXPECT_EQ(fields[0].size(), 15u) << "a segment such as D123A0 ~ D132A9: " << line;
    // Dates written as yyyy-MM-dd sort as text in calendar order, so plain string comparison is
    // enough; both ends of the range are allowed.
    EXPECT_TRUE(fields[1] >= "2026-11-01" && fields[1] <= "2026-11-30") << line;
  }
  EXPECT_EQ(run.err,
            "当前共检索到23个数据,请等待获取完毕 / the portal holds 23 rows; collecting them all\n"
            "号段获取完毕！请手动跳转筛选页面! / all segments collected\n");
  // The sign-in, a page of 20 and a page of 3.
  EXPECT_EQ(RequestCount(portal), 3);

  // The collected lines go in unchanged as standard input. The empty --include replaces the
  // default patterns, so the result depends less on which numbers the portal hands out.
  const CliRun filtered = RunCli({"filter", "--region", "广东-粤B", "--include", ""}, run.out);
  ASSERT_EQ(filtered.status, kExitOk) << filtered.err;
  EXPECT_FALSE(filtered.out.empty());
}

TEST(CliCollect, WithoutASignedInSessionSegmentsEndsAtOnceAndFails) {
  ServiceProcess portal({});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  // No --cookie-file is given, so the request carries no session. The portal address ends in a
  // slash here, unlike in the other tests.
  const CliRun run = RunCli({"segments", "--portal", portal.BaseUrl() + "/", "--glbm", "440300", "--hpzl", "02",
                             "--start", "2026-11-01", "--end", "2026-11-30"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.out, "");
  // What is missing, and no closing line that a script would read as "all collected".
  EXPECT_NE(run.err.find("门户未正常应答"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("号段获取完毕"), std::string::npos) << run.err;
  // One unusable answer ends the run: no retry and no second page.
  EXPECT_EQ(RequestCount(portal), 1);
}

TEST(CliCollect, OverdueCollectsOnceAndReadsTheDaysFileTheSecondTime) {
  ServiceProcess portal({"--portal-overdue", "25"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  SignedIn session(portal);
  const std::string dataDir = session.folder.File("data");
  const std::vector<std::string> args = {"overdue", "--portal", portal.BaseUrl(), "--glbm", "440300", "--hpzl", "02",
                                         "--cookie-file", session.cookieFile, "--data-dir", dataDir};
  const CliRun first = RunCli(args);
  ASSERT_EQ(first.status, kExitOk) << first.err;
  ASSERT_EQ(Lines(first.out).size(), 25u);
  EXPECT_TRUE(first.out.starts_with("粤B")) << first.out;
  EXPECT_TRUE(first.err.ends_with("逾期获取完毕！请手动跳转筛选页面! / all overdue plates collected\n")) << first.err;
  EXPECT_EQ(RequestCount(portal), 3);

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir)) files.push_back(entry.path());
  // Exactly one entry also means that no temporary file stays behind next to the day's file.
  ASSERT_EQ(files.size(), 1u);
  // The name joins the values of --glbm and --hpzl, 440300 and 02, after the date.
  EXPECT_TRUE(files[0].filename().string().ends_with("44030002.txt")) << files[0];
  // Comparing lengths checks that a date's worth of characters comes first, 10 + 12 = 22, without
  // the test working out the day.
  EXPECT_EQ(files[0].filename().string().size(), std::string("yyyy-MM-dd44030002.txt").size()) << files[0];

  const CliRun second = RunCli(args);
  EXPECT_EQ(second.status, kExitOk);
  // What is read back from the file must print exactly as the freshly collected entries did.
  EXPECT_EQ(second.out, first.out);
  EXPECT_TRUE(second.err.starts_with("初始化完毕！")) << second.err;
  EXPECT_EQ(RequestCount(portal), 3) << "the day's file, no request";
}

TEST(CliCollect, OverdueCutShortFailsAndWritesNoFile) {
  ServiceProcess portal({"--portal-overdue", "25", "--portal-fail-page", "2"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  SignedIn session(portal);
  const std::string dataDir = session.folder.File("data");
  const CliRun run = RunCli({"overdue", "--portal", portal.BaseUrl(), "--glbm", "440300", "--hpzl", "02",
                             "--cookie-file", session.cookieFile, "--data-dir", dataDir});
  EXPECT_EQ(run.status, kExitFailed);
  // A caller has to go by the exit status, since 20 good lines on standard output look like a
  // complete list.
  EXPECT_EQ(Lines(run.out).size(), 20u) << "the entries of page 1 are still printed";
  EXPECT_NE(run.err.find("逾期数据不完整"), std::string::npos) << run.err;
  // A partial file would be taken for the whole day's data by the next run, which reads the file
  // and sends no request. is_empty throws on a missing path, so the folder itself must exist even
  // after the failed run.
  EXPECT_TRUE(std::filesystem::is_empty(dataDir));
}

TEST(CliCollect, OverdueWhoseDaysFileCannotBeWrittenFails) {
  ServiceProcess portal({"--portal-overdue", "5"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  SignedIn session(portal);
  const std::string dataDir = session.folder.File("data");
  // A folder where today's file belongs: the file can be neither read nor
  // written there (whoever runs the test, root included).
  char today[16];
  const std::time_t now = std::time(nullptr);
  // Local time, because the folder blocks the write only if its name carries the same day as the
  // program's file. The text needs 11 bytes with its terminator.
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  // Creates the data folder on the way, and returns true only if something new was made.
  ASSERT_TRUE(std::filesystem::create_directories(dataDir + "/" + today + "44030002.txt"));
  const CliRun run = RunCli({"overdue", "--portal", portal.BaseUrl(), "--glbm", "440300", "--hpzl", "02",
                             "--cookie-file", session.cookieFile, "--data-dir", dataDir});
  EXPECT_EQ(run.status, kExitFailed) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 5u) << "the entries are still printed";
  EXPECT_NE(run.err.find("逾期数据未能写入文件"), std::string::npos) << run.err;
}

TEST(CliCollect, AnHttpsPortalIsTrustedThroughTheGivenAuthorityOnly) {
  test::TestCertificates pki;
  ASSERT_TRUE(pki.ok);
  ServiceProcess portal({"--portal-segments", "3", "--tls-cert", pki.serverCertFile, "--tls-key", pki.serverKeyFile});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  ASSERT_TRUE(portal.BaseUrl().starts_with("https://"));
  // SignedIn does not fit here: its login passes no client settings, so it could not name the test
  // authority.
  test::ScratchFolder folder("velkarin-cli");
  std::string cookies;
  HttpClientSettings client;
  client.caFile = pki.caFile;
  SendHttpRequest(portal.BaseUrl() + "/m/login?username=demo",
                  {.cookieText = &cookies, .noRedirect = true, .client = &client});
  // Without a session the first run below would fail for that reason and prove nothing about
  // certificates.
  ASSERT_NE(cookies.find("JSESSIONID="), std::string::npos);
  WriteWholeFile(folder.File("cookies.txt"), cookies);
  std::vector<std::string> args = {"segments", "--portal", portal.BaseUrl(), "--glbm", "440300", "--hpzl", "02",
                                   "--start", "2026-11-01", "--end", "2026-11-30", "--cookie-file",
                                   folder.File("cookies.txt")};
  const CliRun untrusted = RunCli(args);
  EXPECT_EQ(untrusted.status, kExitFailed) << "the test authority is not the system's";
  EXPECT_EQ(untrusted.out, "");
  // The authority is the one difference between the two runs; address, cookies and dates stay the
  // same.
  args.insert(args.end(), {"--ca-file", pki.caFile});
  const CliRun trusted = RunCli(args);
  EXPECT_EQ(trusted.status, kExitOk) << trusted.err;
  EXPECT_EQ(Lines(trusted.out).size(), 3u);
}

TEST(CliCollect, BadCommandLinesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // The last case is a well-formed command line whose cookie file cannot be read, hence
  // kExitFailed instead of kExitUsage. --start is required by segments but refused by overdue.
  const Case cases[] = {
      {{"segments", "--glbm", "1", "--hpzl", "02", "--start", "a", "--end", "b"}, kExitUsage, "--portal"},
      {{"segments", "--portal", "ftp://x", "--glbm", "1", "--hpzl", "02", "--start", "a", "--end", "b"}, kExitUsage,
       "http://"},
      {{"segments", "--portal", "http://127.0.0.1:9", "--glbm", "1", "--hpzl", "02", "--start", "a"}, kExitUsage,
       "--end"},
      {{"overdue", "--portal", "http://127.0.0.1:9", "--glbm", "1"}, kExitUsage, "--hpzl"},
      {{"overdue", "--portal", "http://127.0.0.1:9", "--glbm", "1", "--hpzl", "2", "--start", "x"}, kExitUsage,
       "--start"},
      {{"overdue", "--portal", "http://127.0.0.1:9", "--glbm", "1", "--hpzl", "2", "--cookie-file", "/nonexistent/c"},
       kExitFailed, "/nonexistent/c"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Help is given although the required options are absent, and it goes to standard output, not to
  // the error log.
  const CliRun help = RunCli({"overdue", "--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
}

TEST(CliCollect, SegmentsPipeIntoFilterBetweenRealProcesses) {
  ServiceProcess portal({"--portal-segments", "5"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  SignedIn session(portal);
  const std::string cli = std::string("'") + VELKARIN_CLI + "'";
  const std::string command = cli + " segments --portal " + portal.BaseUrl() +
                              " --glbm 440300 --hpzl 02 --start 2026-11-01 --end 2026-11-30 --cookie-file '" +
                              session.cookieFile + "' 2>/dev/null | " + cli + " filter --region 广东-粤B --include ''";
  const ShellRun run = RunShell(command);
  ASSERT_TRUE(run.started);
  // A shell pipeline reports the status of its last command, so this speaks for filter alone. If
  // segments failed, it would show in the missing rows and the request count below.
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("1\t粤")) << lines[0];
  // The sign-in and a single page, as 5 entries fit on one.
  EXPECT_EQ(RequestCount(portal), 2);
}

}  // namespace
}  // namespace vk::cli
