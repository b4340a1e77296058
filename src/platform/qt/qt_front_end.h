#pragma once
// The window front end: builds the program's App over the Qt ports, opens the
// main window and ties the window's events to the logic.

#include <memory>

#include "app/app.h"

namespace vk {

class MainWindow;
class QtLogBox;
class QtMainWindowPort;
class QtMessageBox;

// Must run before the QApplication exists: the browser engine reads its
// switches at start. As root Chromium refuses to run sandboxed, so the sandbox
// is switched off then, and only then.
void ConfigureBrowserEngine();

class QtFrontEnd {
 public:
  // The App with every port in place but no window yet (the skin and the
  // single-instance guard come before the first window).
  QtFrontEnd();

  const std::shared_ptr<App>& GetApp() const { return app_; }

  // Creates and shows the main window, wires its events and starts the loader.
  MainWindow* OpenMainWindow();

 private:
  std::shared_ptr<App> app_;
  QtMainWindowPort* windowPort_;
  QtLogBox* logBox_;
  QtMessageBox* messages_;
};

}  // namespace vk
