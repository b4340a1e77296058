// The collectors against the demo portal of velkarin-services over real HTTP:
// paging, the requests' bodies, header lines and cookies as the portal
// received them, sign-in, failures, the overdue store, and the window's
// clicks over a fake browser page.

#include <gtest/gtest.h>

#include <regex>

#include "app/commands/collect_commands.h"
#include "collect/overdue_collection.h"
#include "collect/segment_collection.h"
#include "fakes/fake_page_ports.h"
#include "fakes/fake_ports.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"
#include "text/text_routines.h"
#include "web/cookie_text.h"
#include "web/http_request.h"
#include "web/memory_cookie_store.h"

namespace vk {
namespace {

using test::ServiceProcess;

// Signs in as the browser would and returns the cookies the portal set.
std::string SignIn(const ServiceProcess& portal) {
  // SendHttpRequest fills this string through cookieText, and noRedirect keeps the exchange to the
  // login answer itself, whose cookies are the ones wanted.
  std::string cookies;
  SendHttpRequest(portal.BaseUrl() + "/m/login",
                  {.method = kHttpPost, .body = "username=demo&password=demo", .cookieText = &cookies, .noRedirect = true});
  return cookies;
}

// The portal counts only requests to its two list endpoints: signing in and asking for the count
// or for a stored request leave it unchanged, which the exact counts in the tests rely on.
int RequestCount(const ServiceProcess& portal) { return TextToInt(SendHttpRequest(portal.BaseUrl() + "/demo/requests")); }

// The n-th request (0-based) the two endpoints received, split into its header block and body.
struct Received {
  // headers starts with the request line and has no line break after its last header line, because
  // the split drops the blank line together with the break before it.
  std::string headers, body;
};
Received ReceivedRequest(const ServiceProcess& portal, int n) {
  const std::string raw = SendHttpRequest(portal.BaseUrl() + "/demo/requests/" + std::to_string(n));
  // The first blank line ends the header block, and the 4 skipped below is the length of that
  // separator. Text without one counts wholly as headers, so a failed fetch shows up in the header
  // checks.
  const std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return {raw, ""};
  return {raw.substr(0, end), raw.substr(end + 4)};
}

// Returns the whole line, name included, or an empty string if the header is absent. The leading
// line break in the search ties the name to the start of a line, so "Cookie" does not match inside
// a longer header name. The match is case-sensitive.
std::string HeaderLine(const std::string& headers, const std::string& name) {
  const std::size_t at = headers.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  // For the last header line no further break exists: end is npos, the computed length is still
  // huge, and substr cuts it to what is left of the string.
  const std::size_t end = headers.find("\r\n", at + 2);
  return headers.substr(at + 2, end - at - 2);
}

struct LogLines {
  std::vector<std::string> lines;
  // The returned function keeps a pointer to this object, so the LogLines must stay in place and
  // outlive the collection that logs into it.
  CollectionLog Sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// Starts with "&" because the collector puts "page=N" in front of it to form the request body.
constexpr const char* kSegmentSuffix = "&glbm=440300&hpzl=02&startTime=2026-11-01&endTime=2026-11-30";

// 23 segments come as pages of 20, 3 and 0 rows, so the collection needs three requests, and only
// the empty third page tells it that it is done.
TEST(PortalCollection, SegmentsArriveInPageOrderUntilAnEmptyPageWithPage1sCookiesMergedIntoPage2) {
  ServiceProcess portal({"--portal-segments", "23"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  const std::string signedIn = SignIn(portal);
  ASSERT_NE(signedIn.find("JSESSIONID="), std::string::npos) << signedIn;
  ASSERT_NE(signedIn.find("route="), std::string::npos) << signedIn;

  // The portal never set "lang=zh". It stands for a cookie the browser already had, and shows
  // below that merging page 1's cookies keeps the ones they do not name.
  PortalQuery query{portal.BaseUrl() + kSegmentListPath, signedIn + "; lang=zh", kSegmentSuffix, {}};
  ListModel segments(kSegmentListLayout);
  // A row left over from an earlier run: the count of exactly 23 below holds only if the collector
  // empties the list before filling it.
  segments.Append(ListRow{.texts = {"from before", ""}, .colours = {}});
  LogLines log;
  EXPECT_EQ(CollectSegments(query, segments, log.Sink()), CollectionEnd::EmptyPage);

  // The count has to be taken before the pages are posted again further down, as those posts go to
  // the same endpoint.
  ASSERT_EQ(RequestCount(portal), 3) << "pages 1, 2 and the empty page 3";
  const Received page1 = ReceivedRequest(portal, 0), page2 = ReceivedRequest(portal, 1), page3 = ReceivedRequest(portal, 2);
  EXPECT_EQ(page1.body, std::string("page=1") + kSegmentSuffix);
  EXPECT_EQ(page2.body, std::string("page=2") + kSegmentSuffix);
  EXPECT_EQ(page3.body, std::string("page=3") + kSegmentSuffix);
  for (const Received& page : {page1, page2}) {
    EXPECT_TRUE(page.headers.starts_with("POST /m/mvehxh/getTfhdList HTTP/1.1\r\n")) << page.headers;
    EXPECT_EQ(HeaderLine(page.headers, "Content-Type"), "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(HeaderLine(page.headers, "X-Requested-With"), "X-Requested-With: XMLHttpRequest");
    EXPECT_EQ(HeaderLine(page.headers, "Referer"), "Referer: " + query.requestUrl);
  }
  EXPECT_EQ(HeaderLine(page1.headers, "Cookie"), "Cookie: " + signedIn + "; lang=zh");
  // Page 1 set pageMark=1 and route=deleted: page 2 sends the new cookie
  // first, then the old ones it does not name, and no route.
  std::smatch session;
  // The session cookie is cut out of the sign-in cookies by its pattern, since the expected header
  // for page 2 needs it without the route next to it.
  ASSERT_TRUE(std::regex_search(signedIn, session, std::regex("JSESSIONID=[0-9A-F]{32}"))) << signedIn;
  EXPECT_EQ(HeaderLine(page2.headers, "Cookie"), "Cookie: pageMark=1; " + session.str() + "; lang=zh");

  // 23 rows, in the order the pages list them.
  ASSERT_EQ(segments.RowCount(), 23u);
  // Fetches the same pages again with the sign-in cookies alone, to have the portal's own order to
  // compare the collected rows with.
  PortalQuery again{query.requestUrl, signedIn, kSegmentSuffix, {}};
  for (int page = 1; page <= 2; ++page) {
    JsonDocument answer;
    // The answer is converted to GBK before parsing, so that its texts can be compared byte for
    // byte with those in the list.
    ASSERT_TRUE(answer.Parse(Utf8ToGbk(PostPortalForm(again, "page=" + std::to_string(page) + kSegmentSuffix))));
    const int count = answer.Count("data.list.content");
    ASSERT_EQ(count, page == 1 ? 20 : 3);
    for (int i = 0; i < count; ++i) {
      const std::string item = "data.list.content[" + std::to_string(i) + "].";
      // Pages hold 20 rows, so item 2 of page 2 is row (2 - 1) * 20 + 2 = 22, the last of the 23.
      const std::size_t row = (page - 1) * 20 + i;
      EXPECT_EQ(segments.RowAt(row)->texts[0], answer.GetText(item + "subhd")) << row;
      EXPECT_EQ(segments.RowAt(row)->texts[1], answer.GetText(item + "tfrq")) << row;
    }
  }
  // The total is logged once, not once for each page, and the empty page adds no line of its own.
  EXPECT_EQ(log.lines, (std::vector<std::string>{Gbk("当前共检索到23个数据,请等待获取完毕"),
                                                 Gbk("号段获取完毕！请手动跳转筛选页面!")}));
}

TEST(PortalCollection, ASegmentCollectionThePortalBreaksOffKeepsWhatCameAndSaysHowMany) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool signIn;
    std::size_t rows;
    int requests;
    // The lines are UTF-8 literals here and go through Gbk before the comparison, because the
    // collector logs in GBK.
    std::vector<const char*> log;
  };
  // With page 2 failing, request 1 brings 20 rows and request 2 ends the run, so 20 rows stay and
  // no page 3 is asked for. Without sign-in not even a total is known, so the line with the total
  // is missing. The closing line comes in both cases.
  const Case cases[] = {
      {"without sign-in the sign-in page ends the collection at once", {}, false, 0, 1,
       {"门户未正常应答（未登录、登录已失效或网络故障），号段可能不全，已获取0个", "号段获取完毕！请手动跳转筛选页面!"}},
      {"an error page for page 2 ends it after page 1's 20 rows", {"--portal-segments", "23", "--portal-fail-page", "2"},
       true, 20, 2,
       {"当前共检索到23个数据,请等待获取完毕", "门户未正常应答（未登录、登录已失效或网络故障），号段可能不全，已获取20个",
        "号段获取完毕！请手动跳转筛选页面!"}},
  };
  for (const Case& c : cases) {
    // A new portal for each case, so that its request count starts at zero.
    ServiceProcess portal(c.options);
    ASSERT_TRUE(portal.Started()) << portal.Output();
    PortalQuery query{portal.BaseUrl() + kSegmentListPath, c.signIn ? SignIn(portal) : "", kSegmentSuffix, {}};
    ListModel segments(kSegmentListLayout);
    LogLines log;
    EXPECT_EQ(CollectSegments(query, segments, log.Sink()), CollectionEnd::Failure) << c.what;
    EXPECT_EQ(RequestCount(portal), c.requests) << c.what;
    EXPECT_EQ(segments.RowCount(), c.rows) << c.what;
    std::vector<std::string> expected;
    for (const char* line : c.log) expected.push_back(Gbk(line));
    EXPECT_EQ(log.lines, expected) << c.what;
  }
}

// A portal that ignores "page" would be asked for ever: a page equal to the
// one before, or rows past totalCount by more than a page, end the collection
// with a line saying why, before that page's rows are taken.
TEST(PortalCollection, APortalThatDoesNotPageEndsTheCollectionWithALogLine) {
  struct Case {
    const char* what;
    // The number of pages the portal hands out in rotation, whatever page it is asked for.
    const char* cycle;
    std::size_t rows;
    int requests;
    const char* why;
  };
  // With a cycle of 1, page 2 equals page 1 and is dropped, leaving 20 rows. With a cycle of 2
  // neighbouring pages differ, so only the total can stop it: 20 + 3 + 20 = 43 rows are just
  // within 23 + 20, while page 4 would make 46 and is dropped. That gives 43 rows after 4
  // requests.
  const Case cases[] = {
      {"page 1 for every page", "1", 20, 2, "门户第2页与上一页相同（门户没有按页码翻页），采集到此结束"},
      {"pages 1 and 2 over and over", "2", 43, 4,
       "门户已返回46行，超过总数23行一页以上（门户没有按页码翻页），采集到此结束"},
  };
  for (const Case& c : cases) {
    ServiceProcess portal({"--portal-segments", "23", "--portal-page-cycle", c.cycle});
    ASSERT_TRUE(portal.Started()) << portal.Output();
    PortalQuery query{portal.BaseUrl() + kSegmentListPath, SignIn(portal), kSegmentSuffix, {}};
    ListModel segments(kSegmentListLayout);
    LogLines log;
    EXPECT_EQ(CollectSegments(query, segments, log.Sink()), CollectionEnd::Runaway) << c.what;
    EXPECT_EQ(RequestCount(portal), c.requests) << c.what;
    EXPECT_EQ(segments.RowCount(), c.rows) << c.what;
    const std::vector<std::string> expected = {Gbk("当前共检索到23个数据,请等待获取完毕"), Gbk(c.why),
                                               Gbk("号段获取完毕！请手动跳转筛选页面!")};
    EXPECT_EQ(log.lines, expected) << c.what;
  }
}

// 45 plates make pages of 20, 20 and 5, and the empty page 4 ends the run, hence four requests.
TEST(PortalCollection, OverduePlatesAreCollectedAndSavedAsTodaysFile) {
  ServiceProcess portal({"--portal-overdue", "45"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  PortalQuery query{portal.BaseUrl() + kOverdueListPath, SignIn(portal), OverdueQuerySuffix("440300", "02"), {}};
  test::FakeFiles files;
  test::FakeClock clock;
  // Files and clock are fakes: the folder need not exist, and the fake clock's date is what
  // appears in the file name below.
  OverdueStore store(files, clock, "/run/data");
  OverdueList list;
  LogLines log;
  const OverdueOutcome outcome = CollectOverduePlates(query, list, store, "440300", "02", log.Sink());
  EXPECT_EQ(outcome.end, CollectionEnd::EmptyPage);
  EXPECT_EQ(outcome.entries, 45u);
  EXPECT_EQ(RequestCount(portal), 4);
  // Request 3 is the fourth and last one. Unlike the segment query, the body carries no start or
  // end date.
  EXPECT_EQ(ReceivedRequest(portal, 3).body, "page=4&glbm=440300&hpzl=02");
  EXPECT_TRUE(ReceivedRequest(portal, 0).headers.starts_with("POST /m/mvehxh/getDiscardList HTTP/1.1\r\n"));
  ASSERT_EQ(list.Size(), 45u);
  for (const std::string& plate : list.Entries()) EXPECT_TRUE(plate.starts_with(Gbk("粤B"))) << GbkToUtf8(plate);
  // The province character takes two bytes in GBK, so substr(2) removes exactly that character.
  // Entry 44 is the last one, from page 3.
  EXPECT_TRUE(list.IsOverdue(list.Entries()[44].substr(2))) << "a plate without its province";
  // The name is made of the date 2019-05-23, the office 440300 and the plate kind 02, with nothing
  // between them.
  EXPECT_EQ(files.files["/run/data/2019-05-2344030002.txt"], OverdueTextFromEntries(list.Entries()));
  EXPECT_EQ(log.lines, (std::vector<std::string>{Gbk("正获取逾期数据...."), Gbk("当前共检索到45个数据,请等待获取完毕！"),
                                                 Gbk("逾期获取完毕！请手动跳转筛选页面!")}));
}

TEST(PortalCollection, OverdueFailuresSaveNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool signIn;
    std::size_t entries;
    int requests;
    // Only the last line is compared, as the lines before it differ from case to case.
    const char* lastLine;
  };
  // A failing page 2 leaves the 20 entries of page 1, and a page 3 without content leaves 20 + 20
  // = 40. An empty first page gets the same message as a missing sign-in: with no entry at all,
  // the run counts as failed.
  const Case cases[] = {
      {"a failure after some entries keeps them for this run only", {"--portal-fail-page", "2"}, true, 20, 2,
       "逾期数据不完整：门户中途未正常应答，本次只取得20个逾期号牌，仅供本次运行使用，未保存到文件，请稍后重新采集"},
      {"a JSON page without a content array ends the collection, incomplete", {"--portal-busy-page", "3"}, true, 40, 3,
       "逾期数据不完整：门户中途未正常应答，本次只取得40个逾期号牌，仅供本次运行使用，未保存到文件，请稍后重新采集"},
      {"not signed in", {}, false, 0, 1, "逾期获取失败！请确认是否设置正确!"},
      {"no overdue plates", {"--portal-overdue", "0"}, true, 0, 1, "逾期获取失败！请确认是否设置正确!"},
  };
  for (const Case& c : cases) {
    ServiceProcess portal(c.options);
    ASSERT_TRUE(portal.Started()) << portal.Output();
    PortalQuery query{portal.BaseUrl() + kOverdueListPath, c.signIn ? SignIn(portal) : "",
                      OverdueQuerySuffix("440100", "52"), {}};
    test::FakeFiles files;
    test::FakeClock clock;
    OverdueStore store(files, clock, "/run/data");
    OverdueList list;
    LogLines log;
    const OverdueOutcome outcome = CollectOverduePlates(query, list, store, "440100", "52", log.Sink());
    EXPECT_EQ(outcome.entries, c.entries) << c.what;
    EXPECT_EQ(list.Size(), c.entries) << c.what;
    EXPECT_EQ(RequestCount(portal), c.requests) << c.what;
    // A saved file is read instead of asking the portal again on the same day, so a partial one
    // would hide the missing plates until the next day.
    EXPECT_TRUE(files.files.empty()) << c.what;
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.lines.empty()) << c.what;
    EXPECT_EQ(log.lines.back(), Gbk(c.lastLine)) << c.what;
  }
}

TEST(PortalCollection, AFailedWriteIsLoggedAndTheEntriesStay) {
  ServiceProcess portal({"--portal-overdue", "5"});
  ASSERT_TRUE(portal.Started()) << portal.Output();
  PortalQuery query{portal.BaseUrl() + kOverdueListPath, SignIn(portal), OverdueQuerySuffix("440300", "02"), {}};
  test::FakeFiles files;
  // This has to be exactly the name the store builds from the fake clock's date, the office and
  // the plate kind. With any other path the write would succeed and the test would check nothing.
  files.unwritable.push_back("/run/data/2019-05-2344030002.txt");
  test::FakeClock clock;
  OverdueStore store(files, clock, "/run/data");
  OverdueList list;
  LogLines log;
  CollectOverduePlates(query, list, store, "440300", "02", log.Sink());
  EXPECT_EQ(list.Size(), 5u);
  // The four lines are the start, the total, the failed write and the usual ending. The assertion
  // also guards the two indexes below.
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_TRUE(log.lines[2].starts_with(Gbk("逾期数据未能写入文件"))) << GbkToUtf8(log.lines[2]);
  EXPECT_EQ(log.lines[3], Gbk("逾期获取完毕！请手动跳转筛选页面!"));
}

// The window's clicks: a fake browser page with the portal's form, the
// portal's session in the browser's cookie store.
std::string FormPage(const std::string& hpzl) {
  // The numbers in "options" are positions in the elements array: 1 and 2 belong to the first
  // SELECT, 4 to the second. An element added in front of them shifts these numbers. selectedIndex
  // 1 picks the second option, 440300, and hpzl is spliced into both the SELECT and its only
  // OPTION so that the two agree.
  return R"({"title": "form", "elements": [
    {"tag": "SELECT", "id": "glbm", "value": "440300", "selectedIndex": 1, "options": [1, 2]},
    {"tag": "OPTION", "value": "440100", "text": "a"},
    {"tag": "OPTION", "value": "440300", "text": "b"},
    {"tag": "SELECT", "id": "hpzl", "value": ")" + hpzl + R"(", "selectedIndex": 0, "options": [4]},
    {"tag": "OPTION", "value": ")" + hpzl + R"(", "text": "c"},
    {"tag": "INPUT", "id": "startTime", "value": "2026-11-01"},
    {"tag": "INPUT", "id": "endTime", "value": "2026-11-30"}], "frames": []})";
}

// The portal is declared first because the constructor needs it running to sign in and to learn
// its address.
struct SignedInWindow {
  ServiceProcess portal{{"--portal-segments", "23", "--portal-overdue", "30"}};
  test::FakeApp fake;
  test::FakeBrowser browser{FormPage("02")};
  std::shared_ptr<MemoryCookieStore> cookies = std::make_shared<MemoryCookieStore>();

  SignedInWindow() {
    fake.app->Portals().Replace({portal.BaseUrl()});
    fake.window->regionIndex = 0;
    // The sign-in happens over plain HTTP, and its cookie text is then taken apart into single
    // cookies for the store. The value is all that follows the first "=", and the domain is the
    // host without the port.
    for (const std::string& item : SplitText(SignIn(portal), "; "))
      cookies->SetCookie({.name = CookieItemName(item), .value = item.substr(item.find('=') + 1), .domain = "127.0.0.1",
                          .httpOnly = item.starts_with("JSESSIONID"), .expiresAt = {}});
    // The tree and the documents are members of browser, so their shared pointers get a deleter
    // that does nothing. Only the cookie store is really shared.
    fake.app->SetBrowser({std::shared_ptr<WindowTreePort>(&browser.tree, [](auto*) {}),
                          std::shared_ptr<DocumentPort>(&browser.documents, [](auto*) {}), cookies});
  }
};

TEST(PortalCollectionClicks, CollectSegmentsFillsTheListAndGivesButtonsAndListBack) {
  SignedInWindow w;
  ASSERT_TRUE(w.portal.Started()) << w.portal.Output();
  OnCollectSegmentsClicked(w.fake.app);
  // The click may return before the collection is over, so the log's last line and the button are
  // waited for before the list and the requests are looked at.
  ASSERT_TRUE(w.fake.log->WaitForEnding(Gbk("号段获取完毕！请手动跳转筛选页面!") + "\r\n"));
  ASSERT_TRUE(w.fake.window->WaitForButton(WindowButton::CollectSegments, false));
  EXPECT_EQ(w.fake.app->Segments().RowCount(), 23u);
  EXPECT_NE(w.fake.log->text.find(Gbk("当前共检索到23个数据,请等待获取完毕")), std::string::npos);
  // The form's office, plate kind and dates are the same values as in kSegmentSuffix, so this
  // shows that the query was read from the page.
  EXPECT_EQ(ReceivedRequest(w.portal, 0).body, std::string("page=1") + kSegmentSuffix);
  EXPECT_NE(HeaderLine(ReceivedRequest(w.portal, 0).headers, "Cookie").find("JSESSIONID="), std::string::npos)
      << "the HttpOnly session cookie of the browser's store";
  EXPECT_TRUE(w.fake.messages->shown.empty());
}

TEST(PortalCollectionClicks, CollectOverdueTwiceOnOneDayAsksThePortalOnceThenReadsTheFile) {
  SignedInWindow w;
  ASSERT_TRUE(w.portal.Started()) << w.portal.Output();
  OnCollectOverdueClicked(w.fake.app);
  ASSERT_TRUE(w.fake.log->WaitForEnding(Gbk("逾期获取完毕！请手动跳转筛选页面!") + "\r\n"));
  ASSERT_TRUE(w.fake.window->WaitForButton(WindowButton::CollectOverdue, false));
  const std::vector<std::string> collected = w.fake.app->Overdue().Entries();
  ASSERT_EQ(collected.size(), 30u);
  // Pages of 20 and 10 plates and the empty page 3.
  EXPECT_EQ(RequestCount(w.portal), 3);

  OnCollectOverdueClicked(w.fake.app);
  // No wait is needed here: reading the day's file is finished when the click returns.
  ASSERT_EQ(w.fake.messages->shown.size(), 1u);
  EXPECT_EQ(w.fake.messages->shown[0].text, Gbk("初始化完毕！"));
  EXPECT_EQ(w.fake.app->Overdue().Entries(), collected);
  EXPECT_EQ(RequestCount(w.portal), 3) << "no request the second time";

  // Another plate kind of the same office is another file: the portal is asked again.
  w.browser.page = FormPage("52");
  // The first run ended with the same line, so without clearing the log the wait below would
  // succeed at once, before the new run had done anything.
  w.fake.log->SetLogText("");
  OnCollectOverdueClicked(w.fake.app);
  ASSERT_TRUE(w.fake.log->WaitForEnding(Gbk("逾期获取完毕！请手动跳转筛选页面!") + "\r\n"));
  // Requests 0 to 2 belong to the first run, so index 3 is the first one for the other plate kind.
  EXPECT_EQ(ReceivedRequest(w.portal, 3).body, "page=1&glbm=440300&hpzl=52");
}

}  // namespace
}  // namespace vk
