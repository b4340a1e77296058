// The page object reaches the document window, its document and the
// documents of all frames, in the order the lookups rely on.

#include <gtest/gtest.h>

#include "fakes/fake_page_ports.h"
#include "page/browser_page.h"

namespace {

using vk::BrowserPage;
using vk::DispatchRef;
using vk::DocumentList;
using vk::kDocumentWindowClass;
using vk::WindowHandle;
using vk::test::FakeBrowser;
using vk::test::FakeDocuments;
using vk::test::FakeObject;
using vk::test::FakeWindowTree;

// A page with frames A and B, A holding frame A1, B another origin's frame C.
const char* const kFramedPage = R"({"title": "top", "elements": [], "frames": [
  {"element": -1, "document": {"title": "A", "elements": [], "frames": [
    {"element": -1, "document": {"title": "A1", "elements": [], "frames": []}}]}},
  {"element": -1, "document": {"title": "B", "elements": [], "frames": [
    {"element": -1, "document": null}]}}]})";

// An entry without a readable title gives an empty string, which is how frame windows standing in
// for documents show up in the expected lists.
std::vector<std::string> Titles(const DocumentList& documents) {
  std::vector<std::string> titles;
  for (const DispatchRef& d : documents) titles.push_back(d.GetText("title"));
  return titles;
}

TEST(FindDocumentWindow, TheDocumentWindowItselfIsTakenWithoutLookingInside) {
  FakeDocuments documents;
  FakeWindowTree tree(documents);
  WindowHandle host = tree.Add(0, kDocumentWindowClass);
  // A second window of the same class inside the first: a search that looked at children before
  // the window itself would ask for its class name, and the list of asked windows below would
  // differ.
  tree.Add(host, kDocumentWindowClass);
  BrowserPage page(tree, documents);
  EXPECT_EQ(page.FindDocumentWindow(host), host);
  EXPECT_EQ(tree.classNamesAsked, std::vector<WindowHandle>{host});
}

TEST(FindDocumentWindow, FirstMatchDepthFirstInWindowOrderAndCaseMatters) {
  FakeDocuments documents;
  FakeWindowTree tree(documents);
  WindowHandle control = tree.Add(0, "Shell Embedding");
  WindowHandle view = tree.Add(control, "Shell DocObject View");
  tree.Add(view, "internet explorer_server");  // differs only in case
  WindowHandle deeper = tree.Add(view, "Panel");
  WindowHandle deep = tree.Add(deeper, kDocumentWindowClass);
  // Nearer to the control than the match inside the panel, but it comes after the view. A search
  // level by level would return this one instead.
  WindowHandle later = tree.Add(control, kDocumentWindowClass);
  BrowserPage page(tree, documents);

  EXPECT_EQ(page.FindDocumentWindow(control), deep);
  EXPECT_NE(deep, later);
  // Pending window events run while the siblings are walked.
  EXPECT_GT(tree.pendingRuns, 0);

  FakeWindowTree bare(documents);
  WindowHandle empty = bare.Add(0, "Shell Embedding");
  // The trailing space makes this a different class name, so the search must compare the whole
  // name and not just its beginning.
  bare.Add(empty, "Internet Explorer_Server ");
  BrowserPage other(bare, documents);
  EXPECT_EQ(other.FindDocumentWindow(empty), 0);
  EXPECT_EQ(other.FindDocumentWindow(0), 0);
}

TEST(BindToWindow, ObtainsTheDocumentAndRemembersTheDocumentWindow) {
  FakeBrowser browser(kFramedPage);
  BrowserPage page(browser.tree, browser.documents);
  // Binding has to drop the tag of the kept elements. Otherwise a later lookup for the same tag
  // would be answered with elements of the document that was bound before.
  page.elementCacheTag = "stale";
  ASSERT_TRUE(page.BindToWindow(browser.control));
  EXPECT_EQ(page.documentWindow, browser.host);
  EXPECT_EQ(page.document.GetText("title"), "top");
  EXPECT_EQ(page.elementCacheTag, "");
  // One bind costs one request, sent to the document window rather than the control, with a limit
  // of 1000 milliseconds so that a page that does not answer cannot block the caller for good.
  ASSERT_EQ(browser.tree.sends.size(), 1u);
  EXPECT_EQ(browser.tree.sends[0].window, browser.host);
  EXPECT_EQ(browser.tree.sends[0].timeoutMs, 1000u);
}

TEST(BindToWindow, FailsWithoutDocumentWindowOrWhenThePageDoesNotAnswer) {
  FakeDocuments documents;
  FakeWindowTree tree(documents);
  WindowHandle control = tree.Add(0, "vk::BrowserFrame");
  tree.Add(control, "QToolButton");
  BrowserPage page(tree, documents);
  EXPECT_FALSE(page.BindToWindow(control));
  EXPECT_EQ(page.documentWindow, 0);
  EXPECT_TRUE(page.document.IsEmpty());

  FakeBrowser hung(kFramedPage);
  hung.tree.SetHung(hung.host, true);
  BrowserPage stuck(hung.tree, hung.documents);
  EXPECT_FALSE(stuck.BindToWindow(hung.control));
  // The document window was found before the request failed, so it stays remembered although the
  // bind reports failure. A caller has to go by the return value or the document, not by this
  // field.
  EXPECT_EQ(stuck.documentWindow, hung.host);
  EXPECT_TRUE(stuck.document.IsEmpty());
}

TEST(CollectDocuments, NestedFramesComeBeforeTheirFrameAndUnreachableOnesAsTheyAre) {
  FakeBrowser browser(kFramedPage);
  BrowserPage page(browser.tree, browser.documents);
  ASSERT_TRUE(page.BindToWindow(browser.control));
  DocumentList documents;
  // Five entries: the top document, then A1 before A, and C's window before B. Each frame's own
  // frames are walked before the frame itself is added.
  ASSERT_EQ(page.CollectDocuments(documents), 5);
  // C could not be reached: its frame window stands in for it and gives nothing.
  EXPECT_EQ(Titles(documents), (std::vector<std::string>{"top", "A1", "A", "", "B"}));
  EXPECT_EQ(documents[3], documents[4].GetObject("frames").CallObject("item", {0}));
  EXPECT_TRUE(documents[3].GetObject("all").IsEmpty());

  browser.page = R"({"title": "alone", "elements": [], "frames": []})";
  ASSERT_TRUE(page.BindToWindow(browser.control));
  // The list still held the five entries of the first page, so a count of one shows that
  // collecting starts the list over instead of appending.
  EXPECT_EQ(page.CollectDocuments(documents), 1);
  EXPECT_EQ(Titles(documents), std::vector<std::string>{"alone"});
}

TEST(CollectDocuments, AFrameWhoseBrowserServiceRefusesContributesItsWindow) {
  FakeBrowser browser(kFramedPage);
  BrowserPage page(browser.tree, browser.documents);
  ASSERT_TRUE(page.BindToWindow(browser.control));
  DispatchRef frameB = page.document.GetObject("frames").CallObject("item", {1});
  // An empty reference registered for B's window plays the service that refuses; the entry is
  // keyed by the address of the window object.
  browser.documents.browsers[frameB.Object()] = DispatchRef();
  DocumentList documents;
  page.CollectDocuments(documents);
  // B's window has no contentDocument; without its browser the window itself
  // is listed, and its own frames are still walked through it.
  EXPECT_EQ(documents.back(), frameB);
  EXPECT_EQ(Titles(documents), (std::vector<std::string>{"top", "A1", "A", "", ""}));
}

// Frames as a page could also list them: frame elements with a content
// window, and windows that give their document directly.
TEST(CollectDocuments, FrameElementsAndContentDocumentsAreFollowed) {
  // Two routes lead from a frame item to its document. Item 0 is an element: its content window
  // leads to a browser object, which holds the document. Item 1 is a window that hands over its
  // document itself.
  FakeDocuments documents;
  FakeWindowTree tree(documents);
  DispatchRef viaElement = vk::ParseDocumentSnapshot(R"({"title": "via element"})");
  DispatchRef viaContent = vk::ParseDocumentSnapshot(R"({"title": "via contentDocument"})");

  auto contentWindow = std::make_shared<FakeObject>();
  auto browserObject = std::make_shared<FakeObject>();
  browserObject->Set("document", viaElement);
  // Keyed by raw address, so the content window must stay alive while the page is walked; the
  // local pointer and the frame element both hold it.
  documents.browsers[contentWindow.get()] = DispatchRef(browserObject);
  auto frameElement = std::make_shared<FakeObject>();
  frameElement->Set("contentwindow", DispatchRef(contentWindow));
  auto frameWindow = std::make_shared<FakeObject>();
  frameWindow->Set("contentdocument", viaContent);
  std::vector<DispatchRef> items{DispatchRef(frameElement), DispatchRef(frameWindow)};
  auto frames = std::make_shared<FakeObject>();
  frames->Set("length", 2);
  // The items are captured by value, so the collection owns its references and does not depend on
  // the local vector.
  frames->members["item"] = [items](const std::vector<vk::DispatchValue>& args) {
    return vk::DispatchValue(items[static_cast<int>(args.at(0).ToNumber())]);
  };
  auto top = std::make_shared<FakeObject>();
  top->Set("title", "top");
  top->Set("frames", DispatchRef(frames));

  WindowHandle host = tree.Add(0, kDocumentWindowClass, [top] { return DispatchRef(top); });
  BrowserPage page(tree, documents);
  ASSERT_TRUE(page.BindToWindow(host));
  DocumentList list;
  page.CollectDocuments(list);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"top", "via element", "via contentDocument"}));
}

TEST(EnsureDocument, AnOperationOnAnEmptyReferenceMakesTheNextLookupBindAgain) {
  FakeBrowser browser(R"({"elements": [{"tag": "INPUT", "id": "startTime", "value": "old"}]})");
  BrowserPage page(browser.tree, browser.documents);
  ASSERT_TRUE(page.BindToWindow(browser.control));
  EXPECT_EQ(page.ReadValue("id=startTime"), "old");
  EXPECT_EQ(page.namedCacheTag, "*");
  // Counted after the first read, so that the requests of binding and of that lookup are left out
  // of the comparisons below.
  std::size_t requests = browser.tree.sends.size();

  // Same page object, no failed read: the caches answer, the page is not asked.
  browser.page = R"({"elements": [{"tag": "INPUT", "id": "startTime", "value": "new"}]})";
  EXPECT_EQ(page.ReadValue("id=startTime"), "old");
  EXPECT_EQ(browser.tree.sends.size(), requests);

  // The failed read has nothing to do with this page. It sets the thread's last outcome to empty
  // object, and that outcome is what makes the next lookup distrust its document and bind again.
  DispatchRef().Get("value");
  EXPECT_EQ(page.ReadValue("id=startTime"), "new");
  EXPECT_GT(browser.tree.sends.size(), requests);
  EXPECT_EQ(page.documentWindow, browser.host);
}

// Initialising and uninitialising must pair up even when no window was ever bound. The counts are
// read after Create, after Destroy and again after the page has gone out of scope.
TEST(CreateAndDestroy, APageNeverBoundReleasesNothingAndBalancesTheInitialisation) {
  FakeBrowser browser("{}");
  {
    auto page = BrowserPage::Create(browser.tree, browser.documents);
    EXPECT_EQ(browser.documents.initialised, 1);
    EXPECT_EQ(browser.documents.uninitialised, 0);
    EXPECT_TRUE(page->document.IsEmpty());
    EXPECT_EQ(page->documentWindow, 0);
    page->Destroy();
    EXPECT_EQ(browser.documents.uninitialised, 1);
  }
  // Destroying twice (explicitly, then on deletion) balances only once.
  EXPECT_EQ(browser.documents.uninitialised, 1);
  EXPECT_TRUE(browser.tree.sends.empty());
}

TEST(CreateAndDestroy, DestroyReleasesTheDocumentAndTheCaches) {
  FakeDocuments documents;
  FakeWindowTree tree(documents);
  // Weak pointers watch the objects without keeping them alive, so they expire as soon as the page
  // lets go of its last reference.
  std::weak_ptr<FakeObject> watchDocument, watchElement;
  // The objects are built inside the callback, so after it returns the test owns none of them.
  WindowHandle host = tree.Add(0, kDocumentWindowClass, [&] {
    auto element = std::make_shared<FakeObject>();
    auto all = std::make_shared<FakeObject>();
    all->Set("length", 1);
    all->Set("item", DispatchRef(element));
    // The collection answers with itself. Capturing a strong pointer would make it own itself
    // through its member table, so it would never be freed and the checks after Destroy would
    // fail.
    all->members["tags"] = [self = std::weak_ptr<FakeObject>(all)](const std::vector<vk::DispatchValue>&) {
      return vk::DispatchValue(DispatchRef(self.lock()));
    };
    auto top = std::make_shared<FakeObject>();
    top->Set("all", DispatchRef(all));
    watchDocument = top;
    watchElement = element;
    return DispatchRef(top);
  });
  {
    BrowserPage page(tree, documents);
    ASSERT_TRUE(page.BindToWindow(host));
    std::vector<DispatchRef> elements;
    ASSERT_EQ(page.CollectElements("input", elements), 1);
    // Run after CollectElements so that the named lookup has also been used before Destroy has to
    // release what the page keeps.
    page.FindNamedItem("x", "input", 0);
    // The local vector holds its own reference to the element, which has to go first or the
    // element would outlive Destroy.
    elements.clear();
    page.Destroy();
    EXPECT_TRUE(watchDocument.expired());
    EXPECT_TRUE(watchElement.expired());
  }
  EXPECT_EQ(documents.initialised, documents.uninitialised);
}

}  // namespace
