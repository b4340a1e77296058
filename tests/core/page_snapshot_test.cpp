// The document snapshot answers late-bound reads as the browser's own objects would.

#include "page/page_snapshot.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace {

using vk::DispatchRef;
using vk::LastDispatchOutcome;

// A form with a drop-down list, two inputs sharing a name, and two frames:
// one the page can reach, one it cannot (another origin).
const char* const kPage = R"({
  "url": "http://127.0.0.1/views/a.html", "title": "投放号段",
  "elements": [
    {"tag": "SELECT", "id": "glbm", "name": "glbm", "className": "", "title": "", "value": "B",
     "selectedIndex": 1, "options": [1, 2]},
    {"tag": "OPTION", "id": "", "className": "", "title": "", "value": "A", "text": "广州"},
    {"tag": "OPTION", "id": "", "className": "", "title": "", "value": "B", "text": "深圳"},
    {"tag": "INPUT", "id": "", "name": "x", "className": "", "title": "", "value": "1"},
    {"tag": "INPUT", "id": "x", "className": "", "title": "", "value": "2"},
    {"tag": "IFRAME", "id": "inner", "className": "", "title": "", "src": "b.html"},
    {"tag": "IFRAME", "id": "other", "className": "", "title": "", "src": "http://elsewhere/"}
  ],
  "frames": [
    {"element": 5, "document": {"title": "inner", "elements": [{"tag": "DIV", "id": "d"}], "frames": []}},
    {"element": 6, "document": null}
  ]})";

class Snapshot : public ::testing::Test {
 protected:
  DispatchRef page = vk::ParseDocumentSnapshot(kPage);
  DispatchRef all = page.GetObject("all");
};

TEST_F(Snapshot, DocumentListsItsElementsInOrder) {
  ASSERT_FALSE(page.IsEmpty());
  EXPECT_EQ(page.GetText("title"), vk::Gbk("投放号段"));
  EXPECT_EQ(all.GetNumber("length"), 7);
  EXPECT_EQ(all.CallObject("item", {3}).GetText("value"), "1");
  EXPECT_TRUE(all.CallObject("item", {7}).IsEmpty());
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchOk);  // past the end is nothing, not a failure

  DispatchRef inputs = all.GetObject("tags", {"input"});
  EXPECT_EQ(inputs.GetNumber("length"), 2);
  EXPECT_EQ(all.GetObject("tags", {"*"}).GetNumber("length"), 7);
}

TEST_F(Snapshot, NamedItemGivesOneElementOrACollectionOfSeveral) {
  EXPECT_EQ(all.CallObject("namedItem", {"glbm"}).GetText("id"), "glbm");
  DispatchRef both = all.CallObject("namedItem", {"x"});  // one by name, one by id
  EXPECT_EQ(both.GetNumber("length"), 2);
  EXPECT_EQ(both.CallObject("item", {1}).GetText("value"), "2");
  EXPECT_TRUE(all.CallObject("namedItem", {"X"}).IsEmpty());  // names are exact
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchOk);
  // A single element has no "item".
  all.CallObject("namedItem", {"inner"}).CallObject("item", {0});
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchUnknownMember);
}

TEST_F(Snapshot, DropDownListOffersItsOptionsAndSelection) {
  DispatchRef list = all.CallObject("item", {0});
  EXPECT_EQ(list.GetNumber("selectedIndex"), 1);
  EXPECT_EQ(list.GetNumber("length"), 2);
  EXPECT_EQ(list.GetObject("options").CallObject("item", {1}).GetText("text"), vk::Gbk("深圳"));
  // "item" on the list itself picks an option: the same object as in "all".
  EXPECT_EQ(list.CallObject("item", {0}), all.CallObject("item", {1}));
  EXPECT_TRUE(list.GetObject("options").CallObject("item", {-1}).IsEmpty());
  // An input has no selection.
  all.CallObject("item", {3}).Get("selectedIndex");
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchUnknownMember);
}

TEST_F(Snapshot, FramesReachTheirDocumentsOrRefuse) {
  DispatchRef frames = page.GetObject("frames");
  ASSERT_EQ(frames.GetNumber("length"), 2);
  DispatchRef reachable = frames.CallObject("item", {0});
  EXPECT_EQ(reachable.GetObject("document").GetText("title"), "inner");
  // The frame element and the frames collection give the same window.
  EXPECT_EQ(all.CallObject("item", {5}).GetObject("contentWindow"), reachable);
  EXPECT_EQ(all.CallObject("item", {5}).GetObject("contentDocument"), reachable.GetObject("document"));
  EXPECT_EQ(vk::SnapshotBrowserOf(reachable).GetObject("document"), reachable.GetObject("document"));

  DispatchRef unreachable = frames.CallObject("item", {1});
  EXPECT_TRUE(unreachable.GetObject("document").IsEmpty());
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchAccessDenied);
  EXPECT_TRUE(all.CallObject("item", {6}).GetObject("contentDocument").IsEmpty());
  EXPECT_TRUE(vk::SnapshotBrowserOf(unreachable).IsEmpty());
}

TEST_F(Snapshot, AnyReferenceKeepsTheWholeSnapshotAlive) {
  DispatchRef inner = page.GetObject("frames").CallObject("item", {0}).GetObject("document");
  DispatchRef option = all.CallObject("item", {1});
  page.Clear();
  all.Clear();
  EXPECT_EQ(inner.GetObject("all").CallObject("item", {0}).GetText("id"), "d");
  EXPECT_EQ(option.GetText("text"), vk::Gbk("广州"));
}

TEST(SnapshotText, WhatIsNotASnapshotGivesNoDocument) {
  for (const char* text : {"", "not json", "[]", "\"text\"", "{\"elements\": "})
    EXPECT_TRUE(vk::ParseDocumentSnapshot(text).IsEmpty()) << text;
  // Malformed parts are left out; the rest still answers.
  DispatchRef page = vk::ParseDocumentSnapshot(
      R"({"elements": [3, {"tag": "SELECT", "selectedIndex": 0, "options": [7, -1, "a"]}], "frames": [1, {"element": 9}]})");
  ASSERT_FALSE(page.IsEmpty());
  EXPECT_EQ(page.GetObject("all").GetNumber("length"), 1);
  EXPECT_EQ(page.GetObject("all").CallObject("item", {0}).GetNumber("length"), 0);
  EXPECT_EQ(page.GetObject("frames").GetNumber("length"), 1);
}

}  // namespace
