// The page object's documents: finding the document window, requesting its
// document and listing the documents of the frames.

#include "page/browser_page.h"

#include "ports/interface_id.h"

namespace vk {

namespace {

// The four identifiers, converted once from their written form.
struct PageInterfaceIds {
  InterfaceId document = InterfaceIdOf(kHtmlDocument2Iid);
  InterfaceId serviceProvider = InterfaceIdOf(kServiceProviderIid);
  InterfaceId browserApp = InterfaceIdOf(kWebBrowserAppSid);
  InterfaceId browser2 = InterfaceIdOf(kWebBrowser2Iid);
};

// The identifiers are converted on the first call and kept in a local static, so later queries
// reuse the same four values.
const PageInterfaceIds& Iids() {
  static const PageInterfaceIds ids;
  return ids;
}

}  // namespace

// initialised_ keeps what InitialiseObjects reported, so Destroy makes the balancing call only
// when it is owed.
BrowserPage::BrowserPage(WindowTreePort& windows, DocumentPort& documents) : windows_(windows), documents_(documents) {
  initialised_ = documents_.InitialiseObjects();
}

// References are dropped before the object system is shut down, because releasing them afterwards
// would call into objects it no longer serves. Clearing initialised_ makes a second call harmless,
// as when the destructor follows an explicit Destroy.
void BrowserPage::Destroy() {
  document.Clear();
  ResetCaches();
  if (initialised_) documents_.UninitialiseObjects();
  initialised_ = false;
}

void BrowserPage::ResetCaches() {
  elementCacheTag.clear();
  namedCacheTag.clear();
  elementCache.clear();
  namedCollections.clear();
}

// Depth-first search: the window itself, then each child with its whole subtree before the next
// sibling. Gives 0 when no window has the class.
WindowHandle BrowserPage::FindDocumentWindow(WindowHandle window) {
  if (windows_.ClassName(window) == kDocumentWindowClass) return window;
  WindowHandle child = windows_.NextChild(window, 0);
  while (child > 0) {
    if (windows_.ClassName(child) == kDocumentWindowClass) return child;
    if (WindowHandle inner = FindDocumentWindow(child)) return inner;
    child = windows_.NextChild(window, child);
    windows_.ProcessPendingMessages();
  }
  return 0;
}

bool BrowserPage::RequestDocument(WindowHandle window, DispatchRef& out) {
  unsigned message = windows_.RegisterMessage("WM_HTML_GETOBJECT");
  std::intptr_t answer = 0;
  windows_.SendWithTimeout(window, message, 0, 0, kSendAbortIfHung, kDocumentRequestTimeoutMs, answer);
  DispatchRef obtained;
  long status = documents_.DocumentFromAnswer(answer, Iids().document, 0, obtained);
  // out is overwritten whatever the status, so a failed request does not leave the previous
  // document in place.
  out = obtained;
  return status == kStatusOk;
}

bool BrowserPage::BindToWindow(WindowHandle window) {
  WindowHandle found = FindDocumentWindow(window);
  bool ok = RequestDocument(found, document);
  documentWindow = found;
  // The cached elements and collections belong to the document just replaced. Since documentWindow
  // is itself a document window, a later bind from EnsureDocument matches at once without walking
  // the tree.
  ResetCaches();
  return ok;
}

void BrowserPage::EnsureDocument() {
  if (LastDispatchOutcome().code == kDispatchEmptyObject || document.IsEmpty()) BindToWindow(documentWindow);
}

int BrowserPage::CollectDocuments(DocumentList& documents) {
  EnsureDocument();
  documents.assign(1, document);
  return AppendFrameDocuments(document, documents);
}

int BrowserPage::ListFrames(const DispatchRef& doc, std::vector<DispatchRef>& frames) {
  frames.clear();
  DispatchRef collection = doc.GetObject("frames");
  int length = static_cast<int>(collection.GetNumber("length"));
  for (int i = 0; i < length; ++i) frames.push_back(collection.CallObject("item", {i}));
  return static_cast<int>(frames.size());
}

// The recursion comes before push_back, so a top document with frames A (holding A1) and B ends up
// as top, A1, A, B. The result is the size of the whole list, not the number added by this call.
int BrowserPage::AppendFrameDocuments(const DispatchRef& doc, DocumentList& documents) {
  std::vector<DispatchRef> frames;
  ListFrames(doc, frames);
  for (const DispatchRef& item : frames) {
    DispatchRef candidate = item;
    DispatchRef reached;
    if (FrameElementDocument(item, reached)) candidate = reached;
    if (FrameWindowDocument(candidate, reached)) candidate = reached;
    AppendFrameDocuments(candidate, documents);
    documents.push_back(candidate);
  }
  return static_cast<int>(documents.size());
}

// True says only that the item has a contentwindow; out is empty when no browser object could be
// reached through it.
bool BrowserPage::FrameElementDocument(const DispatchRef& frameItem, DispatchRef& out) {
  DispatchRef contentWindow = frameItem.GetObject("contentwindow");
  if (contentWindow.IsEmpty()) return false;
  DispatchRef browser = QueryWebBrowser(contentWindow);
  out = browser.IsEmpty() ? DispatchRef() : browser.GetObject("document");
  return true;
}

bool BrowserPage::FrameWindowDocument(const DispatchRef& frameWindow, DispatchRef& out) {
  DispatchRef content = frameWindow.GetObject("contentDocument");
  if (!content.IsEmpty()) {
    out = content;
    return true;
  }
  DispatchRef browser = QueryWebBrowser(frameWindow);
  if (browser.IsEmpty()) return false;
  out = browser.GetObject("document");
  return !out.IsEmpty();
}

// An empty reference stands for every failure, so callers test IsEmpty and need no status.
DispatchRef BrowserPage::QueryWebBrowser(const DispatchRef& object) {
  if (object.IsEmpty()) return {};
  DispatchRef browser;
  long status = documents_.QueryService(object, Iids().serviceProvider, Iids().browserApp, Iids().browser2, browser);
  return status == kStatusOk ? browser : DispatchRef();
}

}  // namespace vk
