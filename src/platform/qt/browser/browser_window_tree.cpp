/*
 * Presents the main window's Qt widgets as a tree of numbered windows that can be walked from any
 * thread. A walk starts at BrowserControl, goes down through NextChild and ClassName, and ends
 * with SendWithTimeout on the web view, which takes a snapshot and leaves it in the shared answers
 * store. These calls hop to the window thread through CallOnGui, so the handle map is touched only
 * there and needs no lock.
 */
#include "platform/qt/browser/browser_window_tree.h"

#include <QCoreApplication>
#include <QThread>
#include <QWebEngineView>
#include <QWidget>

#include "page/browser_page.h"
#include "platform/qt/browser/browser_snapshot_bridge.h"
#include "platform/qt/gui_thread.h"

namespace vk {

namespace {

constexpr std::size_t kClassNameLimit = 255;

}  // namespace

// Numbers count up from 1 and a dropped one is not handed out again, so a stale handle finds
// nothing rather than some newer widget, and 0 stays free to mean no window.
WindowHandle QtWindowTree::HandleOf(QWidget* widget) {
  if (!widget) return 0;
  // Handles of widgets that are gone are dropped as handles are looked up.
  std::erase_if(widgets_, [](const auto& entry) { return entry.second.isNull(); });
  for (const auto& [handle, known] : widgets_)
    if (known == widget) return handle;
  WindowHandle handle = ++lastHandle_;
  widgets_[handle] = widget;
  return handle;
}

QWidget* QtWindowTree::WidgetOf(WindowHandle handle) const {
  auto it = widgets_.find(handle);
  return it == widgets_.end() ? nullptr : it->second.data();
}

WindowHandle QtWindowTree::BrowserControl() {
  return CallOnGui<WindowHandle>(anchor_.Object(), [this]() -> WindowHandle {
    return window_ ? HandleOf(window_->findChild<QWidget*>(QString::fromUtf8("互联网浏览器1"))) : 0;
  });
}

std::string QtWindowTree::ClassName(WindowHandle window) {
  return CallOnGui<std::string>(anchor_.Object(), [this, window]() -> std::string {
    QWidget* widget = WidgetOf(window);
    if (!widget) return {};
    if (qobject_cast<QWebEngineView*>(widget)) return kDocumentWindowClass;
    return std::string(widget->metaObject()->className()).substr(0, kClassNameLimit);
  });
}

// With after 0 this gives the first child widget, otherwise the one following after. For children
// A, B, C and after = B, take turns true at B and the next pass returns C. The result is 0 past
// the last child, when either widget is gone, or when after is not a child of parent.
WindowHandle QtWindowTree::NextChild(WindowHandle parent, WindowHandle after) {
  return CallOnGui<WindowHandle>(anchor_.Object(), [this, parent, after]() -> WindowHandle {
    QWidget* widget = WidgetOf(parent);
    if (!widget) return 0;
    QWidget* previous = after ? WidgetOf(after) : nullptr;
    if (after && !previous) return 0;
    bool take = !previous;
    for (QObject* child : widget->children()) {
      if (!child->isWidgetType()) continue;
      if (take) return HandleOf(static_cast<QWidget*>(child));
      take = child == previous;
    }
    return 0;
  });
}

void QtWindowTree::ProcessPendingMessages() {
  // Another thread's pending events are its own loop's business.
  if (QThread::currentThread() == anchor_.Object()->thread()) QCoreApplication::processEvents();
}

// A known name keeps its number for the life of the process; a new one takes the count before
// insertion, so the first gets 0xC000 and the second 0xC001.
unsigned QtWindowTree::RegisterMessage(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, unsigned> numbers;
  std::lock_guard lock(mutex);
  // Registered numbers start where the classic registered range does.
  auto [it, added] = numbers.try_emplace(name, 0xC000u + static_cast<unsigned>(numbers.size()));
  return it->second;
}

bool QtWindowTree::SendWithTimeout(WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t, unsigned,
                                   unsigned timeoutMs, std::intptr_t& answer) {
  if (message != RegisterMessage("WM_HTML_GETOBJECT")) return false;
  std::intptr_t obtained = 0;
  bool answered = CallOnGui<bool>(anchor_.Object(), [this, window, timeoutMs, &obtained] {
    auto* view = qobject_cast<QWebEngineView*>(WidgetOf(window));
    if (!view) return false;
    std::optional<std::string> snapshot = RequestPageSnapshot(view->page(), static_cast<int>(timeoutMs));
    if (!snapshot) return false;
    obtained = answers_->Offer(std::move(*snapshot));
    return true;
  });
  // The caller's answer is left untouched unless a snapshot was obtained.
  if (answered) answer = obtained;
  return answered;
}

}  // namespace vk
