/*
 * Runs the update window as a blocking dialog that other threads can change while it is open. Run
 * publishes its local window through window_, and the setters go through OnWindow, which applies a
 * change only while that pointer is set.
 */
#include "platform/qt/dialogs/qt_update_window.h"

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

namespace vk {

void QtUpdateWindow::Run(const std::string& currentVersionText, const std::string& latestVersionText,
                         const UpdateWindowCallbacks& callbacks) {
  UpdateWindow window;
  window.SetVersionTexts(FromGbk(currentVersionText), FromGbk(latestVersionText));
  QObject::connect(&window.Timer(), &QTimer::timeout, &window, [&callbacks] {
    if (callbacks.tick) callbacks.tick();
  });
  // Set before opened is called, so changes made from that callback already reach the window.
  window_ = &window;
  window.show();
  if (watch_) watch_(&window);
  if (callbacks.opened) callbacks.opened();
  window.Timer().start(100);
  window.exec();
  window.Timer().stop();
  window_ = nullptr;
}

void QtUpdateWindow::OnWindow(std::function<void(UpdateWindow&)> change) {
  RunOnGui(anchor_.Object(), [this, change = std::move(change)] {
    if (window_) change(*window_);
  });
}

void QtUpdateWindow::SetProgressText(const std::string& text) {
  // Converted on the caller's thread, so the change owns its text and does not refer to the
  // caller's string.
  OnWindow([text = FromGbk(text)](UpdateWindow& w) { w.SetProgressText(text); });
}

void QtUpdateWindow::SetProgressBar(int position) {
  OnWindow([position](UpdateWindow& w) { w.SetProgressBar(position); });
}

void QtUpdateWindow::StopTimer() {
  OnWindow([](UpdateWindow& w) { w.Timer().stop(); });
}

// The window stays on its last text until the user closes it.
void QtUpdateWindow::UpdateAbandoned() {}

}  // namespace vk
