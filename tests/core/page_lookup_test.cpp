// Element lookup by query text and the reads the collectors make.

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "fakes/fake_page_ports.h"
#include "page/browser_page.h"

namespace {

using vk::BrowserPage;
using vk::DispatchRef;
using vk::test::FakeBrowser;

// The portal's form and a few elements for the query forms. Every element
// carries a distinct value, so a test sees which one a query found.
const char* const kForm = R"({"title": "form", "elements": [
  {"tag": "SELECT", "id": "glbm", "name": "glbm", "value": "440300", "selectedIndex": 1, "options": [1, 2, 3]},
  {"tag": "OPTION", "value": "440100", "text": "广州"},
  {"tag": "OPTION", "value": "440300", "text": "深圳"},
  {"tag": "OPTION", "value": "440400", "text": "03"},
  {"tag": "SELECT", "id": "hpzl", "value": "", "selectedIndex": -1, "options": [5, 6]},
  {"tag": "OPTION", "value": "02", "text": "小型汽车"},
  {"tag": "OPTION", "value": "01", "text": "大型汽车"},
  {"tag": "INPUT", "id": "startTime", "value": "2019-05-01"},
  {"tag": "INPUT", "id": "endTime", "value": "2019-05-31"},
  {"tag": "INPUT", "name": "x", "value": "x first"},
  {"tag": "INPUT", "name": "x", "value": "x second"},
  {"tag": "INPUT", "name": "x[1]", "value": "x bracket"},
  {"tag": "BUTTON", "className": "big-btn", "title": "Btn", "value": "button"},
  {"tag": "A", "href": "http://portal/views/help.html", "title": "a BTN link", "value": "link"},
  {"tag": "INPUT", "id": "a=b", "value": "a=b"},
  {"tag": "SPAN", "title": "标题", "value": "span"}
], "frames": []})";

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.BindToWindow(browser.control));
    page.document.Get("title");  // start from a clean last outcome
  }

  // The value of what the query found, or "-" when nothing was found.
  std::string Find(const std::string& query, const std::string& tag = {}, int index = 0) {
    DispatchRef element;
    return page.FindElement(query, element, tag, index) ? element.GetText("value") : "-";
  }

  // The browser is declared before the page because the page is built on its tree and documents,
  // and members are destroyed in reverse order, so the page goes first.
  FakeBrowser browser{kForm};
  BrowserPage page{browser.tree, browser.documents};
};

TEST_F(Lookup, QueryForms) {
  struct Case {
    std::string query;
    const char* tag;
    int index;
    std::string found;
  };
  // A plain number is a position counted from 0 among the elements of the tag: "3" without a tag
  // is the fourth element, the option worth 440400. Of the two lists, "1" finds the second, whose
  // value is empty, while "2" is past the end and gives "-". Titles are compared whole unless the
  // query starts with "?": "a BTN link" does not count for "title=btn", but is the second match
  // for "?title=btn". Class names and addresses match on a part, so "btn" finds "big-btn".
  const Case cases[] = {
      {"id=glbm", "select", 0, "440300"},
      {"ID=glbm", "select", 0, "440300"},
      // Without the tag the named item's "item" picks the list's first option.
      {"id=glbm", "", 0, "440100"},
      {"id=startTime", "", 0, "2019-05-01"},
      {"id=STARTTIME", "", 0, "2019-05-01"},  // the named lookup misses, the scan ignores case
      {"name=x", "", 0, "x first"},
      {"name=x[1]", "", 0, "x second"},
      {"name=x[1]", "", 2, "x bracket"},
      {"name=x[01]", "", 0, "-"},  // index 1, but "[01]" stays in the name
      {"name=x", "", 1, "x second"},
      {"class=btn", "", 0, "button"},
      {"className=BIG", "", 0, "button"},
      {"title=btn", "", 0, "button"},
      {"title=btn", "", 1, "-"},
      {"?title=btn", "", 1, "link"},
      {"href=help", "", 0, "link"},
      {vk::Gbk("title=标题"), "", 0, "span"},
      {"id=a=b", "", 0, "a=b"},
      {"value=440400", "option", 0, "440400"},
      {"3", "", 0, "440400"},
      {"input[1]", "", 0, "2019-05-31"},  // "[1]" sets the index, the query left is "input"
      {"1", "select", 0, ""},
      {"2", "select", 0, "-"},
      {"input", "", 1, "2019-05-31"},
      {"INPUT", "", 0, "2019-05-01"},  // the page's own tag lookup ignores case
      {"0", "", 0, "-"},
      {"", "", 2, "440300"},
      {"-1", "", 0, "-"},
      {"id=nothing", "", 0, "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.query, c.tag, c.index), c.found) << c.query << " tag " << c.tag << " index " << c.index;
  }
}

TEST_F(Lookup, NoMatchForANamedQueryLeavesTheElementEmpty) {
  // Starts out holding an object, so that the check below shows the failed lookup cleared it
  // rather than left it as it was.
  DispatchRef element = page.document;
  EXPECT_FALSE(page.FindElement("id=nothing", element));
  EXPECT_TRUE(element.IsEmpty());
  EXPECT_EQ(page.ReadValue("id=nothing"), "");
}

TEST_F(Lookup, TheCollectorsReadTheFormAsItStands) {
  DispatchRef list;
  ASSERT_TRUE(page.FindSelect("id=glbm", list));
  int selected = BrowserPage::GetSelectedIndex(list);
  EXPECT_EQ(selected, 1);
  // The selected index counts from 0 but the option number passed as text counts from 1. Index 1
  // becomes "2" and reads the second option, 440300; without the addition the collectors would
  // read the option before the selected one.
  EXPECT_EQ(BrowserPage::GetOptionValue(list, std::to_string(selected + 1)), "440300");
  EXPECT_EQ(page.ReadValue("id=startTime"), "2019-05-01");
  EXPECT_EQ(page.ReadValue("id=endTime"), "2019-05-31");
}

TEST_F(Lookup, OptionsByNumberOrText) {
  DispatchRef list;
  ASSERT_TRUE(page.FindSelect("id=glbm", list));
  struct Case {
    std::string option;
    std::string value;
  };
  // A decimal number is a position from 1 and gives an empty value outside the list's three
  // options. Any other text is looked up among the option texts and falls back to the first
  // option, so an unknown name gives a value and not an empty result.
  const Case cases[] = {
      {"2", "440300"},
      {"1", "440100"},
      {vk::Gbk("深圳"), "440300"},
      {"03", "440400"},  // not a decimal number: the option whose text is "03"
      {vk::Gbk("北京"), "440100"},  // no such option: the first
      {"4", ""},
      {"-1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowserPage::GetOptionValue(list, c.option), c.value) << c.option;
  // The index found by text counts from 0, so it needs one added before it can serve as an option
  // number: this one is 1, where the number above is "2".
  EXPECT_EQ(BrowserPage::FindOptionIndexByText(list, vk::Gbk("深圳")), 1);
}

TEST_F(Lookup, AListWithoutSelectionGivesNothingAndTheNextLookupBindsAgain) {
  DispatchRef list;
  ASSERT_TRUE(page.FindSelect("id=hpzl", list));
  int selected = BrowserPage::GetSelectedIndex(list);
  EXPECT_EQ(selected, -1);
  // Taken after the list was found, so an increase further down can come only from the reads that
  // follow.
  std::size_t requests = browser.tree.sends.size();
  // With no selection the number is -1 + 1 = 0, which picks no option. Reading the value of that
  // missing option is an operation on an empty reference, and the outcome it leaves makes the next
  // ReadValue ask the page again.
  EXPECT_EQ(BrowserPage::GetOptionValue(list, std::to_string(selected + 1)), "");
  EXPECT_EQ(vk::LastDispatchOutcome().code, vk::kDispatchEmptyObject);
  page.ReadValue("id=startTime");
  EXPECT_GT(browser.tree.sends.size(), requests);
}

TEST_F(Lookup, RepeatedQueriesOfOneTagUseTheKeptCollections) {
  DispatchRef list;
  ASSERT_TRUE(page.FindSelect("id=glbm", list));
  ASSERT_EQ(page.namedCacheTag, "select");
  // A copy, compared later by object identity: equal entries mean the second lookup searched the
  // same collections instead of fetching new ones.
  std::vector<DispatchRef> kept = page.namedCollections;
  std::size_t requests = browser.tree.sends.size();
  ASSERT_TRUE(page.FindSelect("id=hpzl", list));
  // Shows that the collections were kept but the answer was not: the second query still finds its
  // own list.
  EXPECT_EQ(list.GetText("id"), "hpzl");
  EXPECT_EQ(page.namedCollections, kept);
  EXPECT_EQ(browser.tree.sends.size(), requests);

  std::vector<DispatchRef> first, second;
  page.CollectElements("input", first);
  page.CollectElements("input", second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(page.elementCacheTag, "input");
  // The form has six INPUT elements: the two dates, the three named with x, and the one whose id
  // contains an equals sign.
  EXPECT_EQ(first.size(), 6u);
}

// A page whose one frame's "document" can be read: the frame's elements are
// listed after the page's own, and again at the frame's place.
TEST(LookupInFrames, AReadableFrameIsCountedTwice) {
  FakeBrowser browser(R"({"elements": [{"tag": "DIV", "value": "top"}, {"tag": "IFRAME", "value": "frame"}],
    "frames": [{"element": 1, "document": {"elements": [{"tag": "DIV", "value": "inner"}]}}]})");
  BrowserPage page(browser.tree, browser.documents);
  ASSERT_TRUE(page.BindToWindow(browser.control));
  std::vector<DispatchRef> all;
  // Two elements of the page plus the frame's one element counted twice make four. Positions 2 and
  // 3 are the same object, which matters to anything that picks elements by number.
  ASSERT_EQ(page.CollectElements("", all), 4);
  EXPECT_EQ(all[2], all[3]);
  DispatchRef element;
  ASSERT_TRUE(page.FindElement("3", element));
  EXPECT_EQ(element.GetText("value"), "inner");
  // Among the DIV elements alone the order is top, inner, inner, so index 2 is the repeated entry.
  ASSERT_TRUE(page.FindElement("div", element, "", 2));
  EXPECT_EQ(element.GetText("value"), "inner");
}

TEST(LookupInFrames, AFrameThePageCannotReachAddsNoElements) {
  FakeBrowser browser(R"({"elements": [{"tag": "DIV", "value": "top"}],
    "frames": [{"element": -1, "document": null},
               {"element": -1, "document": {"elements": [{"tag": "DIV", "value": "second"}]}}]})");
  BrowserPage page(browser.tree, browser.documents);
  ASSERT_TRUE(page.BindToWindow(browser.control));
  std::vector<DispatchRef> all;
  // One element of the page, none for the frame that cannot be reached, and two for the second
  // frame, which is counted twice. The unreachable frame must not stop the walk before the second
  // one.
  ASSERT_EQ(page.CollectElements("*", all), 3);
  EXPECT_EQ(all[1], all[2]);
}

TEST(LookupInFrames, ANamedListLookupTakesTheLastDocumentsAnswer) {
  const char* const withListInFrame = R"({"elements": [{"tag": "SELECT", "id": "glbm", "value": "top", "selectedIndex": 0}],
    "frames": [{"element": -1, "document": {"elements": [{"tag": "SELECT", "id": "glbm", "value": "frame", "selectedIndex": 0}]}}]})";
  const char* const withoutListInFrame = R"({"elements": [{"tag": "SELECT", "id": "glbm", "value": "top", "selectedIndex": 0}],
    "frames": [{"element": -1, "document": {"elements": [{"tag": "SELECT", "id": "hpzl", "value": "frame", "selectedIndex": 0}]}}]})";
  struct Case {
    const char* page;
    const char* found;
  };
  // A later document's match replaces an earlier one, so the frame wins when both have the list. A
  // later document without a match must not erase what was found, so the second page still gives
  // the top list.
  for (const Case& c : {Case{withListInFrame, "frame"}, Case{withoutListInFrame, "top"}}) {
    FakeBrowser browser(c.page);
    BrowserPage page(browser.tree, browser.documents);
    ASSERT_TRUE(page.BindToWindow(browser.control));
    // Replaces whatever outcome an earlier operation left on this thread, since an empty-object
    // outcome would make FindSelect bind again first.
    page.document.Get("title");
    DispatchRef list;
    ASSERT_TRUE(page.FindSelect("id=glbm", list));
    EXPECT_EQ(list.GetText("value"), c.found);
  }
}

}  // namespace
