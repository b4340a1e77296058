#pragma once
// The window tree around the embedded browser, over the main window's widgets:
// a widget is a window, its child widgets are its children in creation order,
// its class name is its Qt class. The browser view (the widget that hosts the
// page) reports the class name the page layer looks for, and answers the
// document request with a snapshot of its page.
//
// Callable from any thread: calls are carried over to the window thread and
// wait for its answer.

#include <QPointer>
#include <map>
#include <memory>
#include <mutex>

#include "platform/qt/browser/browser_snapshot_answers.h"
#include "platform/qt/window/qt_window_ports.h"
#include "ports/window_tree_port.h"

class QWidget;

namespace vk {

class QtWindowTree : public WindowTreePort {
 public:
  explicit QtWindowTree(std::shared_ptr<SnapshotAnswers> answers) : answers_(std::move(answers)) {}
  void Bind(QWidget* window) { window_ = window; }

  WindowHandle BrowserControl() override;
  std::string ClassName(WindowHandle window) override;
  WindowHandle NextChild(WindowHandle parent, WindowHandle after) override;
  void ProcessPendingMessages() override;
  unsigned RegisterMessage(const std::string& name) override;
  bool SendWithTimeout(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                       unsigned flags, unsigned timeoutMs, std::intptr_t& answer) override;

 private:
  // Window thread only.
  WindowHandle HandleOf(QWidget* widget);
  QWidget* WidgetOf(WindowHandle handle) const;

  GuiAnchor anchor_;
  QPointer<QWidget> window_;
  std::shared_ptr<SnapshotAnswers> answers_;
  std::map<WindowHandle, QPointer<QWidget>> widgets_;
  WindowHandle lastHandle_ = 0;
};

}  // namespace vk
