// The start-up loader over real HTTP: the information server's stand-in
// answers, SendHttpRequest fetches, the fake window shows.

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "app/reference_lists.h"
#include "fakes/fake_ports.h"
#include "integration/service_process.h"
#include "web/http_request.h"

namespace vk {
namespace {

using test::ServiceProcess;

// No announcement leaves no empty line.
std::string OpeningLines(const std::string& announcement) {
  // The announcement must already be in GBK, as it is joined unchanged to the GBK notice. When it
  // is empty, its line break is left out too.
  return std::string(41, '-') + "\r\n" + (announcement.empty() ? "" : announcement + "\r\n") +
         Gbk("----实际以官方查询为准，数据仅供参考-----") + "\r\n";
}

// Without a line count the box still holds line 1, selected, and the log says why.
const char* const kLineOneNote = "14:03:27 >>> 信息服务器没有给出查询线路数，使用线路1\r\n";

void ExpectLineOneOnly(const test::FakeWindow& window) {
  EXPECT_EQ(window.lines, std::vector<std::string>{Gbk("   线路[ 1 ]")});
  EXPECT_EQ(window.lineIndex, 0);
}

// What the window front end wires into the App.
void UseRealHttp(test::FakeApp& fake) {
  // The lambda is stored in the App, so it captures a plain pointer: a shared one would make the
  // App keep itself alive. The settings are read at each fetch, so a time-out changed later still
  // applies.
  App* app = fake.app.get();
  app->SetHttpGet([app](const std::string& url) { return SendHttpRequest(url, {.client = &app->CurrentSettings()->http}); });
}

TEST(StartupLoaderOverHttp, FillsTheLogAndTheLineBoxFromTheInformationServer) {
  ServiceProcess info({"--info-text", "今日公告：系统维护至22点", "--info-lines", "4"});
  ASSERT_TRUE(info.Started()) << info.Output();
  test::FakeApp fake;
  fake.app->UpdateSettings([&](Settings& s) { s.infoServerUrl = info.BaseUrl(); });
  // The fetch function has to be in place before the loader runs, and the results are checked
  // straight after the loader returns.
  UseRealHttp(fake);

  LoadReferenceLists(fake.app);

  EXPECT_EQ(fake.log->text, OpeningLines(Gbk("今日公告：系统维护至22点")));
  EXPECT_EQ(fake.window->lines, (std::vector<std::string>{Gbk("   线路[ 1 ]"), Gbk("   线路[ 2 ]"),
                                                          Gbk("   线路[ 3 ]"), Gbk("   线路[ 4 ]")}));
  EXPECT_EQ(fake.window->lineIndex, 0);
  EXPECT_EQ(fake.window->regions.size(), 53u);
}

TEST(StartupLoaderOverHttp, AnUnreachableServerLeavesLineOneAndSaysSo) {
  std::string url;
  {
    // A server is started only to get a real address. It ends with this scope, and its URL then
    // leads to a port where it no longer listens.
    ServiceProcess gone({});
    ASSERT_TRUE(gone.Started());
    url = gone.BaseUrl();
  }
  test::FakeApp fake;
  fake.app->UpdateSettings([&](Settings& s) { s.infoServerUrl = url; });
  UseRealHttp(fake);
  LoadReferenceLists(fake.app);
  EXPECT_EQ(fake.log->text, OpeningLines("") + "14:03:27 >>> " + Gbk("信息服务器没有应答（") + url +
                                Gbk("）：公告和查询线路暂不可用") + "\r\n" + Gbk(kLineOneNote));
  ExpectLineOneOnly(*fake.window);
}

TEST(StartupLoaderOverHttp, AHangingServerHoldsTheLoaderOnlyUntilTheTimeOut) {
  // Only the announcement hangs. The line count is still answered, so the box gets its two lines
  // although the log has no announcement.
  ServiceProcess info({"--fault", "/GetText.php=hang", "--info-lines", "2"});
  ASSERT_TRUE(info.Started());
  test::FakeApp fake;
  fake.app->UpdateSettings([&](Settings& s) { s.infoServerUrl = info.BaseUrl(); });
  // Shortens the wait for data to one second, which bounds how long the hanging request can hold
  // up the test.
  fake.app->UpdateSettings([&](Settings& s) { s.http.noDataTimeoutSeconds = 1; });
  UseRealHttp(fake);
  LoadReferenceLists(fake.app);
  EXPECT_EQ(fake.log->text, OpeningLines(""));
  EXPECT_EQ(fake.window->lines.size(), 2u);
}

TEST(StartupLoaderOverHttp, ALineCountThatIsNoNumberGivesLineOne) {
  ServiceProcess info({"--info-lines", "abc"});
  ASSERT_TRUE(info.Started());
  test::FakeApp fake;
  fake.app->UpdateSettings([&](Settings& s) { s.infoServerUrl = info.BaseUrl(); });
  UseRealHttp(fake);
  LoadReferenceLists(fake.app);
  ExpectLineOneOnly(*fake.window);
  // Only the end is compared, because the server's default announcement comes earlier in the log
  // and its wording does not matter here.
  EXPECT_TRUE(fake.log->text.ends_with(Gbk(kLineOneNote))) << GbkToUtf8(fake.log->text);
}

}  // namespace
}  // namespace vk
