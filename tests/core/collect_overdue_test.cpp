// The overdue list's lookup (the substring rule, with and without the index),
// the store's file name and file format, and the "采集逾期" / "采集号段" clicks
// up to the point where they would ask the portal.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/commands/collect_commands.h"
#include "collect/overdue_list.h"
#include "collect/overdue_store.h"
#include "fakes/fake_page_ports.h"
#include "fakes/fake_ports.h"
#include "lists/list_reservation.h"
#include "text/encoding.h"
#include "web/memory_cookie_store.h"

namespace vk {
namespace {

// Every row goes through both lookups, so the list with its index and the plain entry-by-entry
// function must give the same answer. A text is overdue when it is part of an entry and the match
// begins at a character start. In GBK "粤B12345" is the bytes D4 C1 followed by "B12345": "2345"
// begins at a digit and matches, while C1 followed by "B12345" is found at byte 1, inside "粤", and
// must not. "XB12345" fails because the lookup asks whether an entry holds the text, not whether
// the text holds an entry.
TEST(IsOverdue, FollowsTheSubstringRuleAtCharacterStarts) {
  const std::vector<std::string> entries = {Gbk("粤B12345"), "D6789F", "", Gbk("京A0000甲")};
  struct Case {
    std::string plate;
    bool overdue;
    const char* why;
  };
  const Case cases[] = {
      {Gbk("粤B12345"), true, "the exact entry"},
      {"B12345", true, "the entry without its province character"},
      {"B1234", true, "the first five characters of a six-character tail"},
      {"2345", true, "any part of an entry"},
      {Gbk("粤B123456"), false, "a plate longer than every entry"},
      {"XB12345", false, "one more character before the whole tail"},
      {"D6789F", true, "an entry without a province"},
      {"6789FF", false, "a text that runs past the entry's end"},
      {Gbk("甲"), true, "a double-byte character at the end"},
      // The second byte of "粤" (0xC1) with "B": never a character start.
      {std::string("\xC1") + "B12345", false, "a match only inside a character"},
      {"", true, "the empty text, once one entry is not empty"},
  };
  OverdueList list;
  list.Append(entries);
  for (const Case& c : cases) {
    EXPECT_EQ(list.IsOverdue(c.plate), c.overdue) << c.why;
    // The suffix in the message tells which of the two lookups broke the rule when only one of
    // them fails.
    EXPECT_EQ(ContainsOverduePlate(entries, c.plate), c.overdue) << c.why << " (entry by entry)";
  }
}

// Separates "no entries" from "only empty entries": both answer false even for the empty text, yet
// an empty entry still counts in Size() and keeps its place in Entries(). The lookup after Clear()
// would still find "B12345" if only the entries were dropped and the index stayed.
TEST(IsOverdue, AnEmptyListHoldsNothingAndClearEmptiesTheIndexToo) {
  OverdueList list;
  EXPECT_FALSE(list.IsOverdue(""));
  EXPECT_FALSE(list.IsOverdue("B12345"));
  list.Append({""});
  EXPECT_FALSE(list.IsOverdue("")) << "an empty entry holds no text";
  list.Append({"B12345"});
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"", "B12345"}));
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_FALSE(list.IsOverdue("B12345"));
}

// One thread looks up without pause while this one empties and refills the list 200 times. A hit
// for "Z99999" would mean that a lookup had seen text belonging to no entry.
TEST(IsOverdue, LookupsWhileTheListIsEmptiedAndFilledSeeWholeEntries) {
  OverdueList list;
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!done) {
      // "Z99999" is never an entry; "A00000" is one whenever the list is not empty.
      if (list.IsOverdue("Z99999")) ++wrong;
      // The answer is not checked because the lookup may fall between Clear() and Append(), where
      // false is right. The call is here to read an entry that comes and goes.
      list.IsOverdue("A00000");
    }
  });
  for (int round = 0; round < 200; ++round) {
    list.Clear();
    list.Append({"A00000", "A00001", Gbk("粤A00002")});
  }
  // Must come before join(), since the reader leaves its loop only when it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
  // The last round ended with Append(), so the list is full again. "A00002" is found inside
  // "粤A00002", right after the two-byte province character.
  EXPECT_TRUE(list.IsOverdue("A00002"));
}

// The name is date, office and kind put together without separators, then ".txt". Each forbidden
// character becomes one underscore, so "44/03\00" gives "44_03_00" and tab, CR and LF give three.
// The replacement has to step through GBK characters, not bytes: the byte 5C is a backslash on its
// own but belongs to the character when it follows 95. The expected names are split literals only
// to show where the kind begins.
TEST(OverdueStore, FileNameIsDateOfficeAndKindWithForbiddenCharactersMadeUnderscores) {
  struct Case {
    std::string glbm, hpzl, name;
  };
  const Case cases[] = {
      {"440300", "02", "2019-05-23440300" "02.txt"},
      {"44/03\\00", "0:2", "2019-05-2344_03_00" "0_2.txt"},
      {"a*b?c\"d<e>f|g", "\t\r\n", "2019-05-23a_b_c_d_e_f_g___.txt"},
      {"", "", "2019-05-23.txt"},
      // "\x95\x5C" is one GBK character whose second byte is "\": it stays.
      {"\x95\x5C", Gbk("小型"), "2019-05-23\x95\x5C" + Gbk("小型") + ".txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(OverdueFileName("2019-05-23", c.glbm, c.hpzl), c.name) << c.glbm;
}

// CR LF ends an entry and does not separate two. "A1\r\nB2\r\n" is therefore two entries with no
// empty third one, and "\r\n" alone is one empty entry. A last line without its ending still
// counts. Because empty entries survive in both directions, writing and reading back gives the
// same list.
TEST(OverdueStore, EntriesAreLinesEndedByCrLfAndReadBackBySplitting) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"A1\r\nB2\r\n", {"A1", "B2"}},
      {"A1\r\n\r\nB2\r\n", {"A1", "", "B2"}},
      {"A1\r\nB2", {"A1", "B2"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(OverdueEntriesFromText(c.text), c.entries) << c.text;
  const std::vector<std::string> entries = {Gbk("粤B12345"), "", "D6789F"};
  EXPECT_EQ(OverdueTextFromEntries(entries), Gbk("粤B12345") + "\r\n\r\nD6789F\r\n");
  EXPECT_EQ(OverdueEntriesFromText(OverdueTextFromEntries(entries)), entries);
}

TEST(OverdueStore, TodaysPathIsInTheDataFolderAndLoadTellsWhetherAFileIsThere) {
  test::FakeFiles files;
  test::FakeClock clock;
  OverdueStore store(files, clock, "/run/data");
  const std::string path = store.TodaysPath("44/03", "02");
  // Only the office and the kind have their slashes replaced; those of the folder stay, or the
  // path would no longer lead into it.
  EXPECT_EQ(path, "/run/data/2019-05-2344_0302.txt");
  std::vector<std::string> entries{"left alone"};
  EXPECT_FALSE(store.Load(path, entries));
  // A failed Load() must not touch the caller's list, so the caller can tell "no file" from "an
  // empty file" by the result alone.
  EXPECT_EQ(entries, std::vector<std::string>{"left alone"});
  ASSERT_TRUE(store.Save(path, {"A1", "B2"}));
  EXPECT_EQ(files.files[path], "A1\r\nB2\r\n");
  ASSERT_TRUE(store.Load(path, entries));
  // A successful Load() replaces what the vector held: "left alone" is gone, not followed by the
  // new entries.
  EXPECT_EQ(entries, (std::vector<std::string>{"A1", "B2"}));
}

// The portal's release page in the browser, signed in and filled in.
std::string FormPage(const std::string& glbmIndex, const std::string& startTime) {
  // The numbers in "options" are positions in the "elements" array, counted from 0: the office
  // list owns elements 1 and 2, the kind list element 4. An element added in front of them shifts
  // these numbers. glbmIndex goes in without quotes as a JSON number, so "-1" means no selection
  // and "1" picks 440300. The list's "value" stays 440300 in both cases, so the tests for a
  // missing office rest on the index.
  return R"({"title": "form", "elements": [
    {"tag": "SELECT", "id": "glbm", "value": "440300", "selectedIndex": )" + glbmIndex + R"(, "options": [1, 2]},
    {"tag": "OPTION", "value": "440100", "text": "a"},
    {"tag": "OPTION", "value": "440300", "text": "b"},
    {"tag": "SELECT", "id": "hpzl", "value": "02", "selectedIndex": 0, "options": [4]},
    {"tag": "OPTION", "value": "02", "text": "c"},
    {"tag": "INPUT", "id": "startTime", "value": ")" + startTime + R"("},
    {"tag": "INPUT", "id": "endTime", "value": "2019-05-31"}
  ], "frames": []})";
}

// An app wired to a fake browser that shows the given page, with one portal address that refuses
// connections. A worker that does start therefore runs to its end without reaching a real portal.
struct CollectFixture {
  test::FakeApp fake;
  test::FakeBrowser browser;
  explicit CollectFixture(std::string page) : browser(std::move(page)) {
    fake.app->Portals().Replace({"http://127.0.0.1:9"});  // nothing listens there
    // Selects the first portal address, the only one in the list set above.
    fake.window->regionIndex = 0;
    // The deleters do nothing because the tree and the documents are members of the fixture's
    // browser. The pointers only lend them to the app and must not be used after the fixture is
    // gone.
    fake.app->SetBrowser({std::shared_ptr<WindowTreePort>(&browser.tree, [](auto*) {}),
                          std::shared_ptr<DocumentPort>(&browser.documents, [](auto*) {}),
                          std::make_shared<MemoryCookieStore>()});
  }
};

TEST(CollectClicks, AMissingFormValueIsReportedAndNothingStarts) {
  struct Case {
    const char* what;
    std::string page;
  };
  const Case cases[] = {
      {"no office selected", FormPage("-1", "2019-05-01")},
      {"no start date", FormPage("1", "")},
      {"not the release page", R"({"title": "sign in", "elements": [], "frames": []})"},
  };
  for (const Case& c : cases) {
    CollectFixture f(c.page);
    // This row makes a wrongly emptied list visible: without it the list would be empty whether or
    // not the click had cleared it.
    f.fake.app->Segments().Append(ListRow{.texts = {"kept", "2019-05-01"}, .colours = {}});
    OnCollectSegmentsClicked(f.fake.app);
    ASSERT_EQ(f.fake.messages->shown.size(), 1u) << c.what;
    const test::ShownMessage& shown = f.fake.messages->shown[0];
    EXPECT_EQ(shown.text, Gbk("当前采集网页操作有误")) << c.what;
    EXPECT_EQ(shown.title, Gbk("温馨提示:")) << c.what;
    EXPECT_EQ(shown.icon, 16) << c.what;
    EXPECT_TRUE(shown.owned) << c.what;
    EXPECT_EQ(f.fake.app->Segments().RowCount(), 1u) << c.what << ": the list is left as it was";
    // No button state may be recorded at all, which is stricter than finding the button enabled at
    // the end.
    EXPECT_TRUE(f.fake.window->buttonsDisabled.empty()) << c.what;
  }
}

// Nothing starts and no dialog comes up; each click says why in the log.
TEST(CollectClicks, WithoutAReachablePageOrPortalTheClicksOnlySayWhyInTheLog) {
  CollectFixture noDocument(FormPage("1", "2019-05-01"));
  noDocument.browser.tree.SetHung(noDocument.browser.host, true);  // the page never hands over its document
  noDocument.fake.app->Overdue().Append({"A00000"});
  OnCollectSegmentsClicked(noDocument.fake.app);
  OnCollectOverdueClicked(noDocument.fake.app);
  EXPECT_TRUE(noDocument.fake.messages->shown.empty());
  // The list is emptied only once the page has been read. A page that is read but lacks the office
  // does empty it, as OverdueWithoutOfficeOrKindAndWithoutAFileIsReportedAfterEmptyingTheList
  // shows.
  EXPECT_TRUE(noDocument.fake.app->Overdue().IsOverdue("A00000")) << "the overdue list is not emptied either";
  const std::string noPage = Gbk("浏览器中还没有打开门户网页");
  const std::string& log = noDocument.fake.log->text;
  EXPECT_NE(log.find(Gbk("采集号段：") + noPage), std::string::npos) << GbkToUtf8(log);
  EXPECT_NE(log.find(Gbk("采集逾期：") + noPage), std::string::npos) << GbkToUtf8(log);

  CollectFixture noPortal(FormPage("1", "2019-05-01"));
  // Here the page is complete and only the portal list is empty, so the log has to name the
  // missing address of the region and not the page.
  noPortal.fake.app->Portals().Replace({});
  OnCollectSegmentsClicked(noPortal.fake.app);
  OnCollectOverdueClicked(noPortal.fake.app);
  EXPECT_TRUE(noPortal.fake.messages->shown.empty());
  // Only the end state counts for both buttons: a click that gives up must not leave its button
  // disabled, since no worker follows to enable it.
  EXPECT_FALSE(noPortal.fake.window->buttonsDisabled[WindowButton::CollectSegments]);
  EXPECT_FALSE(noPortal.fake.window->buttonsDisabled[WindowButton::CollectOverdue]);
  EXPECT_NE(noPortal.fake.log->text.find(Gbk("采集逾期：所选地区没有门户地址")), std::string::npos);
}

TEST(CollectClicks, TodaysFileIsLoadedWithoutARequest) {
  CollectFixture f(FormPage("1", "2019-05-01"));
  f.fake.app->Overdue().Append({"old entry"});
  // The name is made of the clock's date 2019-05-23, the office 440300 and the kind 02 from
  // FormPage(), so the click must look for exactly this file.
  f.fake.files->files["/opt/velkarin/data/2019-05-2344030002.txt"] = "B12345\r\nC67890\r\n";
  OnCollectOverdueClicked(f.fake.app);
  ASSERT_EQ(f.fake.messages->shown.size(), 1u);
  EXPECT_EQ(f.fake.messages->shown[0].text, Gbk("初始化完毕！"));
  EXPECT_EQ(f.fake.messages->shown[0].title, Gbk("温馨提示:"));
  EXPECT_EQ(f.fake.messages->shown[0].icon, 64);
  // The file's two lines take the place of "old entry"; loading does not add to the list.
  EXPECT_EQ(f.fake.app->Overdue().Entries(), (std::vector<std::string>{"B12345", "C67890"}));
  EXPECT_FALSE(f.fake.window->buttonsDisabled[WindowButton::CollectOverdue]) << "no worker, the button is enabled";
}

// Reading the page runs the window's pending events, where a second click of
// a double click would be taken: the button is disabled before that, so the
// second click reaches no handler and one collection runs.
TEST(CollectClicks, ADoubleClickOnCollectOverdueWhileThePageIsReadStartsOneCollection) {
  CollectFixture f(FormPage("1", "2019-05-01"));
  int clicksTaken = 0;
  f.browser.tree.onPendingMessages = [&] {
    // The hook may run more than once, also from inside the second click's own page read. The
    // counter limits the test to one extra click and stops that recursion.
    if (clicksTaken > 0) return;
    ++clicksTaken;
    // What the window does with the second click: a disabled button takes none.
    if (!f.fake.window->buttonsDisabled[WindowButton::CollectOverdue]) OnCollectOverdueClicked(f.fake.app);
  };
  OnCollectOverdueClicked(f.fake.app);
  // The portal refuses the connection, so the worker ends with the failure line. It writes from
  // its own thread, hence the waits for the line and for the button before anything is checked.
  ASSERT_TRUE(f.fake.log->WaitForEnding(Gbk("逾期获取失败！请确认是否设置正确!") + "\r\n"));
  ASSERT_TRUE(f.fake.window->WaitForButton(WindowButton::CollectOverdue, false));
  EXPECT_GE(f.browser.tree.pendingRuns, 1) << "the page read ran the window's events";
  const std::string log = f.fake.log->LogText();
  const std::string started = Gbk("正获取逾期数据....");
  // The second search starts one byte after the first hit, so npos means that the line announcing
  // a collection was not written twice.
  EXPECT_EQ(log.find(started, log.find(started) + 1), std::string::npos) << GbkToUtf8(log);
  // The worker changes the buttons from its own thread, so the record is read under the fake
  // window's mutex.
  std::lock_guard l(f.fake.window->m);
  // One collection disables the button once and enables it once. A second one would add another
  // pair.
  EXPECT_EQ(f.fake.window->buttonChanges[WindowButton::CollectOverdue], (std::vector<bool>{true, false}));
}

TEST(CollectClicks, OverdueWithoutOfficeOrKindAndWithoutAFileIsReportedAfterEmptyingTheList) {
  CollectFixture f(FormPage("-1", "2019-05-01"));
  f.fake.app->Overdue().Append({"old entry"});
  OnCollectOverdueClicked(f.fake.app);
  ASSERT_EQ(f.fake.messages->shown.size(), 1u);
  EXPECT_EQ(f.fake.messages->shown[0].text, Gbk("当前采集网页操作有误"));
  EXPECT_EQ(f.fake.messages->shown[0].icon, 16);
  // Unlike a segment click, which keeps its list when a form value is missing, this click has
  // emptied the overdue list by the time the error is shown.
  EXPECT_EQ(f.fake.app->Overdue().Size(), 0u);
}

TEST(CollectClicks, ASegmentCollectionWaitsForNoFilterRunAndGivesEverythingBackWhenThePortalIsUnreachable) {
  CollectFixture f(FormPage("1", "2019-05-01"));
  f.fake.app->Segments().Append(ListRow{.texts = {"kept", "2019-05-01"}, .colours = {}});
  {
    // Stands in for a running filter. The reservation ends with this block, which is what lets the
    // next click have the list.
    ListReservation filterRun(f.fake.app->Segments());
    OnCollectSegmentsClicked(f.fake.app);
    EXPECT_EQ(f.fake.app->Segments().RowCount(), 1u) << "the filter holds the list";
    EXPECT_TRUE(f.fake.window->buttonsDisabled.empty());
  }
  OnCollectSegmentsClicked(f.fake.app);
  // An unreachable portal still brings the usual closing line for segments, unlike the overdue
  // collection with its failure line.
  ASSERT_TRUE(f.fake.log->WaitForEnding(Gbk("号段获取完毕！请手动跳转筛选页面!") + "\r\n"));
  ASSERT_TRUE(f.fake.window->WaitForButton(WindowButton::CollectSegments, false));
  // The filter button must come back as well as the collect button, because filtering needs the
  // same list.
  ASSERT_TRUE(f.fake.window->WaitForButton(WindowButton::FilterPlates, false));
  EXPECT_EQ(f.fake.app->Segments().RowCount(), 0u) << "emptied when the worker started";
  // Taken only after both buttons are back: by then the worker must have let go of the list, or
  // this reservation would not be held.
  ListReservation after(f.fake.app->Segments());
  EXPECT_TRUE(after.Held()) << "the collection gave the list back";
}

}  // namespace
}  // namespace vk
