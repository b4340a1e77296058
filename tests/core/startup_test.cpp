// Start-up of the shell over fake ports: the loader, the guard, the window's
// own events.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <stdexcept>


#include "text/encoding.h"
#include "app/main_window_events.h"
#include "app/reference_lists.h"
#include "app/region_table.h"
#include "app/single_instance_guard.h"
#include "app/worker.h"
#include "fakes/fake_ports.h"

namespace vk {
namespace {

// No announcement leaves no empty line.
std::string OpeningLines(const std::string& announcement) {
  // The expected start of the log, in GBK with CRLF ends: 41 dashes, the announcement if there is
  // one, and the notice that the data is for reference only.
  return std::string(41, '-') + "\r\n" + (announcement.empty() ? "" : announcement + "\r\n") +
         Gbk("----实际以官方查询为准，数据仅供参考-----") + "\r\n";
}

// Without a line count the box still holds line 1, selected, and the log says why.
const char* const kLineOneNote = "14:03:27 >>> 信息服务器没有给出查询线路数，使用线路1\r\n";

void ExpectLineOneOnly(const test::FakeWindow& window, const std::string& what) {
  EXPECT_EQ(window.lines, std::vector<std::string>{Gbk("   线路[ 1 ]")}) << what;
  EXPECT_EQ(window.lineIndex, 0) << what;
}

// Runs the loader directly on the test's thread, so its results can be checked as soon as the call
// returns, without waiting.
class LoaderTest : public ::testing::Test {
 protected:
  test::FakeApp fake;
  std::vector<std::string> requested;

  // Sets an information server and answers for it in place of the network, noting each address
  // asked for. An empty string stands for a server that gave no answer.
  void ServeInfo(const std::string& text, const std::string& lines) {
    fake.app->UpdateSettings([](Settings& s) { s.infoServerUrl = "http://127.0.0.1:1"; });
    fake.app->SetHttpGet([this, text, lines](const std::string& url) {
      requested.push_back(url);
      if (url.ends_with("/GetText.php")) return text;
      if (url.ends_with("/GetLine.php")) return lines;
      return std::string();
    });
  }
};

TEST_F(LoaderTest, FillsRegionsPortalsAndOpeningLinesWithoutServer) {
  LoadReferenceLists(fake.app);
  // The indexing below needs all 53 entries, so a wrong count ends the test here.
  ASSERT_EQ(fake.window->regions.size(), 53u);
  EXPECT_EQ(fake.window->regions.front(), Gbk("北京-京A"));
  EXPECT_EQ(fake.window->regions[40], Gbk("广东-粤O"));
  EXPECT_EQ(fake.window->regions.back(), Gbk("新疆-新O"));
  EXPECT_EQ(fake.window->regionIndex, 0);
  // The opening lines stay as they are; the missing server is told after them.
  EXPECT_EQ(fake.log->text, OpeningLines("") + "14:03:27 >>> " +
                                Gbk("没有设置信息服务器地址：公告和查询线路暂不可用") + "\r\n" + Gbk(kLineOneNote));
  ExpectLineOneOnly(*fake.window, "no server");
  EXPECT_EQ(fake.app->Portals().Size(), 53u);
  for (int i = 0; i < 53; ++i) {
    std::string url = fake.app->Portals().UrlForRegion(i);
    // The second condition catches a scheme put on twice.
    EXPECT_TRUE(url.starts_with("https://") && !url.starts_with("https://https") && url.ends_with(".122.gov.cn")) << url;
  }
  // Region 40 is a Guangdong entry in the region list above, and its portal is Guangdong's: the
  // two lists must stay in step, index by index.
  EXPECT_EQ(fake.app->Portals().UrlForRegion(40), "https://gd.122.gov.cn");
  // One past the last region gives an empty address instead of reading beyond the list.
  EXPECT_EQ(fake.app->Portals().UrlForRegion(53), "");
}

TEST_F(LoaderTest, ADemoPortalTakesThePlaceOfEveryRegionsPortal) {
  fake.app->UpdateSettings([](Settings& s) { s.demoPortalUrl = "http://127.0.0.1:8090"; });
  LoadReferenceLists(fake.app);
  ASSERT_EQ(fake.app->Portals().Size(), 53u);
  for (int i : {0, 40, 52}) EXPECT_EQ(fake.app->Portals().UrlForRegion(i), "http://127.0.0.1:8090") << i;
}

TEST_F(LoaderTest, AnnouncementAndLineCountComeFromTheInformationServer) {
  ServeInfo(Gbk("今日公告"), "3");
  // The label shows this notice text, while the server's announcement goes to the log; the two
  // texts differ so that a mix-up would show.
  fake.app->SetNoticeText(Gbk("通知"));
  LoadReferenceLists(fake.app);
  // The order is part of the check: the announcement is fetched before the line count.
  EXPECT_EQ(requested, (std::vector<std::string>{"http://127.0.0.1:1/GetText.php", "http://127.0.0.1:1/GetLine.php"}));
  EXPECT_EQ(fake.log->text, OpeningLines(Gbk("今日公告")));
  EXPECT_EQ(fake.window->lines,
            (std::vector<std::string>{Gbk("   线路[ 1 ]"), Gbk("   线路[ 2 ]"), Gbk("   线路[ 3 ]")}));
  EXPECT_EQ(fake.window->lineIndex, 0);
  EXPECT_EQ(fake.window->labels[WindowLabel::Announcement], Gbk("通知"));
}

// A huge announcement would stall the window while the log box takes it in:
// the log gets its first 64 KiB, cut where a character ends, and a line that
// says it was cut.
TEST_F(LoaderTest, AHugeAnnouncementIsCutAtACharacterBeforeTheLog) {
  std::string announcement = "A";
  for (int i = 0; i < 40000; ++i) announcement += Gbk("公");  // 80001 bytes; 65536 falls inside a character
  ServeInfo(announcement, "1");
  LoadReferenceLists(fake.app);
  const std::vector<std::string>& lines = fake.log->appended;
  // Entry 0 is the row of dashes, entry 1 the announcement and entry 2 the line about the cut.
  ASSERT_GE(lines.size(), 3u);
  // The single A makes every two-byte character start at an odd offset. One of them takes bytes
  // 65535 and 65536, so a cut after 65536 bytes would keep only its first half; the cut moves back
  // to 65535, and CRLF adds 2.
  EXPECT_EQ(lines[1].size(), 65535u + 2);
  EXPECT_EQ(lines[1], announcement.substr(0, 65535) + "\r\n");
  EXPECT_EQ(lines[2], Gbk("（公告过长，共80001字节，日志只收下了前65535字节）\r\n"));
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // No other entry is longer, so the full text did not reach the log in some other piece.
  EXPECT_EQ(longest, 65535u + 2);
}

TEST_F(LoaderTest, AServerThatDoesNotAnswerIsToldAfterTheOpeningLines) {
  ServeInfo("", "");
  LoadReferenceLists(fake.app);
  EXPECT_EQ(fake.log->text, OpeningLines("") + "14:03:27 >>> " +
                                Gbk("信息服务器没有应答（http://127.0.0.1:1）：公告和查询线路暂不可用") + "\r\n" +
                                Gbk(kLineOneNote));
  ExpectLineOneOnly(*fake.window, "no answer");
}

TEST_F(LoaderTest, LineCountAnswersThatAreNotAPositiveNumberGiveLineOne) {
  for (const char* answer : {"abc", "-2", "0", ""}) {
    // A new app for each answer, since the log only grows and a note from an earlier round would
    // satisfy the search.
    test::FakeApp local;
    local.app->UpdateSettings([](Settings& s) { s.infoServerUrl = "http://127.0.0.1:1"; });
    local.app->SetHttpGet([answer](const std::string& url) { return url.ends_with("/GetLine.php") ? std::string(answer) : std::string(); });
    LoadReferenceLists(local.app);
    ExpectLineOneOnly(*local.window, answer);
    EXPECT_NE(local.log->text.find(Gbk("信息服务器没有给出查询线路数，使用线路1")), std::string::npos) << answer;
  }
}

TEST_F(LoaderTest, AnAbsurdLineCountIsCapped) {
  // The number still fits a 32-bit int, so it is the cap of 1000 that acts here and not a failed
  // conversion. The leading space must not spoil the number.
  ServeInfo("", " 2000000000");
  LoadReferenceLists(fake.app);
  EXPECT_EQ(fake.window->lines.size(), 1000u);
  EXPECT_EQ(fake.window->lines.back(), Gbk("   线路[ 1000 ]"));
}

TEST_F(LoaderTest, IgnoredSettingsAreToldAfterTheOpeningLines) {
  fake.app->SetSettingsNotes({Gbk("设置项 x 无效")});
  // The announcement is empty but the line count arrives, so the server counts as having answered
  // and the ignored setting is the only extra line.
  ServeInfo("", "2");
  LoadReferenceLists(fake.app);
  EXPECT_EQ(fake.log->text, OpeningLines("") + "14:03:27 >>> " + Gbk("设置项 x 无效") + "\r\n");
}

TEST(RegionTable, DecodesToFiftyThreeEntriesEachWithProvinceAfterTheDash) {
  std::vector<std::string> regions = RegionEntries();
  ASSERT_EQ(regions.size(), 53u);
  for (const std::string& region : regions) {
    // Searches from the end, so only what follows the last dash is measured: two bytes of GBK plus
    // one letter make 3.
    std::size_t dash = region.rfind('-');
    ASSERT_NE(dash, std::string::npos) << region;
    EXPECT_EQ(region.size() - dash - 1, 3u) << region;  // one GBK character and one letter
  }
}

TEST(SingleInstanceGuardTest, SecondCopyIsToldAndMustEnd) {
  // Only a marker held by another copy stops the start. If the marker could not be made at all,
  // the program still runs and shows no message.
  struct Case { MarkerOutcome outcome; bool mayRun; std::size_t messages; } cases[] = {
      {MarkerOutcome::Acquired, true, 0}, {MarkerOutcome::Failed, true, 0}, {MarkerOutcome::HeldElsewhere, false, 1}};
  for (const Case& c : cases) {
    test::FakeSystem system;
    test::FakeMessages messages;
    system.marker = c.outcome;
    EXPECT_EQ(SingleInstanceGuard(system, messages), c.mayRun);
    EXPECT_EQ(system.markerName, "Velkarin");
    ASSERT_EQ(messages.shown.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(messages.shown[0].text, Gbk("请勿重复打开！"));
      EXPECT_EQ(messages.shown[0].title, Gbk("友情提醒:"));
      EXPECT_EQ(messages.shown[0].buttons, kButtonsOk);
      EXPECT_EQ(messages.shown[0].icon, kIconNone);
      EXPECT_FALSE(messages.shown[0].owned);
    }
  }
}

TEST(MainWindowEventsTest, CloseAsksAndFollowsTheAnswer) {
  for (int answer : {kAnswerYes, kAnswerNo}) {
    test::FakeApp fake;
    fake.messages->answer = answer;
    // Only Yes lets the window close; the question is asked exactly once either way.
    EXPECT_EQ(ConfirmClose(*fake.app), answer == kAnswerYes);
    ASSERT_EQ(fake.messages->shown.size(), 1u);
    EXPECT_EQ(fake.messages->shown[0].text, Gbk("您真的要退出软件吗？"));
    EXPECT_EQ(fake.messages->shown[0].title, Gbk("信息："));
    EXPECT_EQ(fake.messages->shown[0].buttons, kButtonsYesNo);
    EXPECT_FALSE(fake.messages->shown[0].owned);
  }
}

TEST(MainWindowEventsTest, InitialiseMakesTheDataFolderAndStartsTheLoader) {
  test::FakeApp fake;
  InitialiseMainWindow(fake.app);
  // Checked without waiting, so the folder must exist by the time the call returns, even if the
  // loader is still busy.
  EXPECT_EQ(fake.system->created, std::vector<std::string>{"/opt/velkarin/data"});
  // The loader runs on its own thread; its last opening line marks the end.
  // (No information server is set, which the lines before the last say.)
  std::string expected = OpeningLines("") + "14:03:27 >>> " + Gbk("没有设置信息服务器地址：公告和查询线路暂不可用") +
                         "\r\n" + Gbk(kLineOneNote);
  // The log is filled from the loader's thread, so it may be compared only after its last line has
  // been seen.
  ASSERT_TRUE(fake.log->WaitForEnding(Gbk(kLineOneNote)));
  EXPECT_EQ(fake.log->LogText(), expected);
}

TEST(MainWindowEventsTest, TabClickHidesAnnouncementAndDestructionRemovesSkin) {
  test::FakeApp fake;
  fake.skin->attached = true;
  OnPageTabClicked(*fake.app);
  EXPECT_FALSE(fake.window->IsVisible(WindowControl::AnnouncementGroup));
  OnMainWindowDestroying(*fake.app);
  EXPECT_FALSE(fake.skin->attached);
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

TEST(WorkerTest, AJobThatThrowsEndsQuietlyAndTheNextOneRuns) {
  // Shared with the worker, which may outlive a failed wait.
  struct Outcome {
    std::mutex m;
    std::condition_variable cv;
    bool secondRan = false;
  };
  auto outcome = std::make_shared<Outcome>();
  // An exception that leaves a thread's function would end the whole process through
  // std::terminate, so getting past this job already shows that it was caught.
  StartThread([] { throw std::runtime_error("job failed"); });
  StartWorker(
      [outcome](int number, const std::string& text1, const std::string&, const std::string&, const std::string& text4) {
        std::lock_guard lock(outcome->m);
        // Compares the number and the first and last text, so arguments passed in the wrong order
        // leave secondRan false and the wait below runs out.
        outcome->secondRan = number == 7 && text1 == "a" && text4 == "d";
        outcome->cv.notify_all();
      },
      7, "a", "b", "c", "d");
  std::unique_lock lock(outcome->m);
  // The predicate is tested under the lock before the first wait, so a worker that finished
  // earlier is not missed.
  EXPECT_TRUE(outcome->cv.wait_for(lock, std::chrono::seconds(30), [&] { return outcome->secondRan; }));
}

}  // namespace
}  // namespace vk
