// velkarin: the window program.

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <cstdio>

#include "app/single_instance_guard.h"
#include "platform/posix/broken_pipe.h"
#include "platform/posix/settings_file.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_front_end.h"

int main(int argc, char* argv[]) {
  // Before anything can write: the web engine would ignore SIGPIPE only once
  // it runs, and libcurl (asked for no signals) leaves it alone.
  vk::IgnoreBrokenPipeSignal();
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velkarin"));
  QApplication::setQuitOnLastWindowClosed(true);

  vk::QtFrontEnd frontEnd;
  const auto& app = frontEnd.GetApp();
  vk::SettingsReadResult settings = vk::LoadSettingsFile(vk::SettingsFilePath());
  app->settings = std::move(settings.settings);
  app->settingsNotes = std::move(settings.ignoredNotes);

  // Without a skin the windows keep the toolkit's own look, so the outcome is not looked at.
  app->Skin().AttachSkin();
  if (!vk::SingleInstanceGuard(app->System(), app->Messages())) return 0;
  // The release check joins start-up here once the update source is wired in;
  // until then start-up goes on as for an equal version.

  QPointer<vk::MainWindow> window = frontEnd.OpenMainWindow();
  application.exec();
  delete window.data();  // runs the window's destruction hooks (the skin comes off)

  // The window is gone; workers still running are not waited for.
  std::fflush(nullptr);
  ::_exit(0);
}
