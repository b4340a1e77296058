#pragma once
// Stand-ins for the browser's window tree and document objects: a tree of
// windows built by the test, whose document windows answer the document
// request with a fixture document (a snapshot text, see page/page_snapshot.h).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "page/browser_page.h"
#include "ports/interface_id.h"
#include "page/page_snapshot.h"
#include "ports/document_port.h"
#include "ports/window_tree_port.h"

namespace vk::test {

// Document objects: answers of document requests, browser services, the
// object system's initialisation count.
class FakeDocuments : public DocumentPort {
 public:
  bool InitialiseObjects() override { ++initialised; return true; }
  void UninitialiseObjects() override { ++uninitialised; }

  // The answer under which a document request hands over document.
  std::intptr_t Offer(DispatchRef document) {
    answers[++lastAnswer] = std::move(document);
    return lastAnswer;
  }

  long DocumentFromAnswer(std::intptr_t answer, const InterfaceId& iid, std::uintptr_t,
                          DispatchRef& document) override {
    if (iid != InterfaceIdOf(kHtmlDocument2Iid)) return kStatusNoInterface;
    auto it = answers.find(answer);
    if (it == answers.end()) return kStatusFailed;
    document = it->second;
    answers.erase(it);
    return kStatusOk;
  }

  // A browser set in `browsers` for the object wins; otherwise snapshot
  // windows and documents answer with their own browser.
  long QueryService(const DispatchRef& object, const InterfaceId& providerIid, const InterfaceId& serviceId,
                    const InterfaceId& iid, DispatchRef& service) override {
    ++serviceQueries;
    if (!IsBrowserServiceRequest(providerIid, serviceId, iid)) return kStatusNoInterface;
    auto it = browsers.find(object.Object());
    service = it != browsers.end() ? it->second : SnapshotBrowserOf(object);
    return service.IsEmpty() ? kStatusNoInterface : kStatusOk;
  }

  int initialised = 0, uninitialised = 0, serviceQueries = 0;
  std::map<std::intptr_t, DispatchRef> answers;
  std::map<DispatchObject*, DispatchRef> browsers;  // empty reference: the service refuses

 private:
  std::intptr_t lastAnswer = 0x5000;
};

// A window tree. Windows made with a document answer the document request
// (unless hung) with a fresh document from their factory.
class FakeWindowTree : public WindowTreePort {
 public:
  explicit FakeWindowTree(FakeDocuments& documents) : documents_(documents) {}

  WindowHandle Add(WindowHandle parent, std::string className,
                   std::function<DispatchRef()> makeDocument = nullptr) {
    WindowHandle handle = static_cast<WindowHandle>(windows_.size()) + 100;
    windows_[handle] = {std::move(className), {}, std::move(makeDocument), false};
    if (parent) windows_[parent].children.push_back(handle);
    return handle;
  }
  void SetHung(WindowHandle window, bool hung) { windows_[window].hung = hung; }

  WindowHandle BrowserControl() override { return browserControl; }
  std::string ClassName(WindowHandle window) override {
    classNamesAsked.push_back(window);
    auto it = windows_.find(window);
    return it == windows_.end() ? std::string() : it->second.className;
  }
  WindowHandle NextChild(WindowHandle parent, WindowHandle after) override {
    auto it = windows_.find(parent);
    if (it == windows_.end()) return 0;
    const std::vector<WindowHandle>& children = it->second.children;
    if (after == 0) return children.empty() ? 0 : children.front();
    for (std::size_t i = 0; i + 1 < children.size(); ++i)
      if (children[i] == after) return children[i + 1];
    return 0;
  }
  void ProcessPendingMessages() override {
    ++pendingRuns;
    if (onPendingMessages) onPendingMessages();
  }
  unsigned RegisterMessage(const std::string& name) override {
    auto [it, added] = messages_.try_emplace(name, 0xC000u + static_cast<unsigned>(messages_.size()));
    return it->second;
  }
  bool SendWithTimeout(WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t, unsigned,
                       unsigned timeoutMs, std::intptr_t& answer) override {
    sends.push_back({window, timeoutMs});
    auto it = windows_.find(window);
    if (it == windows_.end() || message != RegisterMessage("WM_HTML_GETOBJECT") || !it->second.makeDocument ||
        it->second.hung)
      return false;
    answer = documents_.Offer(it->second.makeDocument());
    return true;
  }

  struct Send {
    WindowHandle window;
    unsigned timeoutMs;
  };
  WindowHandle browserControl = 0;
  std::vector<WindowHandle> classNamesAsked;
  std::vector<Send> sends;
  int pendingRuns = 0;
  std::function<void()> onPendingMessages;

 private:
  struct Window {
    std::string className;
    std::vector<WindowHandle> children;
    std::function<DispatchRef()> makeDocument;
    bool hung;
  };
  FakeDocuments& documents_;
  std::map<WindowHandle, Window> windows_;
  std::map<std::string, unsigned> messages_;
};

// A late-bound object with the members a test gives it, for shapes of
// objects a snapshot does not produce.
class FakeObject : public DispatchObject {
 public:
  using Member = std::function<DispatchValue(const std::vector<DispatchValue>&)>;
  int Invoke(DispatchKind, const std::string& name, const std::vector<DispatchValue>& args,
             DispatchValue& result) override {
    auto it = members.find(name);
    if (it == members.end()) return kDispatchUnknownMember;
    result = it->second(args);
    return kDispatchOk;
  }
  // name: lower case.
  void Set(const std::string& name, DispatchValue value) {
    members[name] = [value](const std::vector<DispatchValue>&) { return value; };
  }
  std::map<std::string, Member> members;
};

// A browser control (with a button beside its page host) whose page host
// shows the snapshot text `page`; each document request parses it anew, so a
// test may change the page between requests.
struct FakeBrowser {
  FakeDocuments documents;
  FakeWindowTree tree{documents};
  std::string page;
  WindowHandle control, host;

  explicit FakeBrowser(std::string pageJson) : page(std::move(pageJson)) {
    control = tree.Add(0, "vk::BrowserFrame");
    tree.Add(control, "QToolButton");
    host = tree.Add(control, kDocumentWindowClass, [this] { return ParseDocumentSnapshot(page); });
    tree.browserControl = control;
  }
};

}  // namespace vk::test
