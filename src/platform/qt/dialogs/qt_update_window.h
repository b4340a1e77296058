#pragma once
// UpdateWindowPort over UpdateWindow. Run belongs to the window thread; the
// other calls may come from any thread and are carried over to it, and are
// dropped when no window is open.

#include <QPointer>

#include "platform/qt/window/qt_window_ports.h"
#include "platform/qt/dialogs/update_window.h"
#include "ports/update_window_port.h"

namespace vk {

class QtUpdateWindow : public UpdateWindowPort {
 public:
  void Run(const std::string& currentVersionText, const std::string& latestVersionText,
           const UpdateWindowCallbacks& callbacks) override;
  void SetProgressText(const std::string& text) override;
  void SetProgressBar(int position) override;
  void StopTimer() override;
  void UpdateAbandoned() override;

  // Hands every window this port opens to watch, on the window thread, right
  // after it is shown (tests look at it and press its buttons).
  void WatchWindows(std::function<void(UpdateWindow*)> watch) { watch_ = std::move(watch); }

 private:
  void OnWindow(std::function<void(UpdateWindow&)> change);

  GuiAnchor anchor_;
  QPointer<UpdateWindow> window_;
  std::function<void(UpdateWindow*)> watch_;
};

}  // namespace vk
