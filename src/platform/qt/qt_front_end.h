#pragma once
// The window front end: builds the program's App over the Qt ports, opens the
// main window and ties the window's events to the logic.

#include <memory>

#include <QString>

#include "app/app.h"
#include "platform/qt/browser/browser_session.h"
#include "platform/qt/saved_work.h"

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
  ~QtFrontEnd();

  const std::shared_ptr<App>& GetApp() const { return app_; }

  // Settles the data folder: the one given by SetDataFolder, else the one
  // ChooseAppDataFolder picks. Done once; OpenMainWindow does it if not yet.
  void ChooseDataFolder();

  // Creates and shows the main window, wires its events and starts the loader.
  MainWindow* OpenMainWindow();

  // The data folder; the default is chosen by ChooseAppDataFolder (beside the
  // program or the user's). The demo gives its own. Set before OpenMainWindow.
  void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
  // Where the browser keeps its profile; the default is the data folder's
  // "browser". Tests give a folder of their own. Set before OpenMainWindow.
  void SetBrowserStorage(const QString& folder) { browserStorage_ = folder; }
  // The settings file the dialog "设置" writes; the default is SettingsFilePath().
  void SetSettingsPath(std::string path) { settingsPath_ = std::move(path); }

  // Once the window is gone: closes the browser's profile, writing out its
  // cookies, before the process ends without running destructors.
  void CloseBrowser();
  // Once the window is gone: writes what the store does not hold yet and
  // closes it (before the process ends without running destructors).
  void CloseSavedWork();

 private:
  std::shared_ptr<App> app_;
  QtMainWindowPort* windowPort_;
  QtLogBox* logBox_;
  QtMessageBox* messages_;
  std::unique_ptr<BrowserSession> browser_;
  std::unique_ptr<SavedWork> savedWork_;
  std::string dataFolder_;
  bool dataFolderChosen_ = false;
  QString browserStorage_;
  std::string settingsPath_;
};

}  // namespace vk
