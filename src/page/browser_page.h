#pragma once
// The page object: read access to the document shown in the embedded browser
// 互联网浏览器1 and to the documents of its frames, with element lookup by a
// short query text. A command creates one, binds it to the browser control,
// reads a few form fields and destroys it; page objects are never kept.
//
// Runs on the window thread. Binding may run other pending window events
// (the window tree is walked between siblings) and waits at most 1000 ms for
// the page to hand over its document.
//
// Element queries (FindElement):
//   attr=value     elements whose property attr equals value (ASCII case
//                  ignored); for id and name a named-item lookup comes first
//   ?attr=value    property attr contains value (ASCII case ignored)
//                  class (for className), className, src and href always
//                  match by containment
//   n              (non-zero number) the element at 0-based position n among
//                  all elements of the requested tag
//   tagname        anything else: the index-th element with that tag
//                  (empty: any tag)
//   ...[n]         n becomes the index when the caller passes index 0

#include <memory>
#include <string>
#include <vector>

#include "ports/dispatch_ref.h"
#include "ports/document_port.h"
#include "ports/window_tree_port.h"

namespace vk {

using DocumentList = std::vector<DispatchRef>;

// The class name of the window that hosts a page.
inline constexpr const char* kDocumentWindowClass = "Internet Explorer_Server";
// How long a document request waits for the page.
inline constexpr unsigned kDocumentRequestTimeoutMs = 1000;

class BrowserPage {
 public:
  // Create: all fields empty; the thread's object system is initialised.
  BrowserPage(WindowTreePort& windows, DocumentPort& documents);
  static std::unique_ptr<BrowserPage> Create(WindowTreePort& windows, DocumentPort& documents) {
    return std::make_unique<BrowserPage>(windows, documents);
  }
  // Destroy: releases every reference held and balances the initialisation.
  ~BrowserPage() { Destroy(); }
  void Destroy();
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  // --- Documents ---
  // True when a document was obtained from the window's document window.
  bool BindToWindow(WindowHandle window);
  // Binds again to documentWindow when there is no document or the thread's
  // last late-bound operation was attempted on an empty reference.
  void EnsureDocument();
  // The top document, then for each frame the documents of its own frames
  // followed by the frame's document. Returns the number of documents.
  int CollectDocuments(DocumentList& documents);
  void ResetCaches();

  WindowHandle FindDocumentWindow(WindowHandle window);
  bool RequestDocument(WindowHandle window, DispatchRef& out);
  int AppendFrameDocuments(const DispatchRef& document, DocumentList& documents);
  int ListFrames(const DispatchRef& document, std::vector<DispatchRef>& frames);
  bool FrameElementDocument(const DispatchRef& frameItem, DispatchRef& out);
  bool FrameWindowDocument(const DispatchRef& frameWindow, DispatchRef& out);
  DispatchRef QueryWebBrowser(const DispatchRef& object);

  // --- Elements ---
  bool FindElement(std::string query, DispatchRef& element, std::string tag = {}, int index = 0);
  bool FindSelect(const std::string& query, DispatchRef& element, int index = 0) {
    return FindElement(query, element, "select", index);
  }
  // The found element's "value"; empty text when nothing was found.
  std::string ReadValue(const std::string& query, const std::string& tag = {}, int index = 0);
  int CollectElements(std::string tag, std::vector<DispatchRef>& elements);
  DispatchRef FindNamedItem(const std::string& name, const std::string& tag, int index);
  // Elements with tag in document and, appended after them, in the documents
  // its frames' "document" gives (so those are listed twice by CollectElements).
  int CollectDocumentElements(const DispatchRef& document, const std::string& tag, std::vector<DispatchRef>& elements,
                              bool nested = false);

  // --- Properties (no page state needed) ---
  static std::string ReadTextProperty(const DispatchRef& element, const std::string& property);
  // selectedIndex truncated; -1 when no option is selected.
  static int GetSelectedIndex(const DispatchRef& select);
  // option: a 1-based option number as decimal text, else an option's text.
  static std::string GetOptionValue(const DispatchRef& select, const std::string& option);
  // 0-based index of the first option whose text equals text; 0 when none does.
  static int FindOptionIndexByText(const DispatchRef& select, const std::string& text);

  // Fields, in this order.
  DispatchRef document;
  WindowHandle documentWindow = 0;
  std::string elementCacheTag;
  std::vector<DispatchRef> elementCache;
  std::string namedCacheTag;
  std::vector<DispatchRef> namedCollections;

 private:
  WindowTreePort& windows_;
  DocumentPort& documents_;
  bool initialised_ = false;  // the object system awaits its balancing call
};

}  // namespace vk
