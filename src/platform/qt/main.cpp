// velkarin: the window program.

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/program_options.h"
#include "app/single_instance_guard.h"
#include "platform/posix/broken_pipe.h"
#include "app/startup_update.h"
#include "platform/posix/demo_session.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_update_system.h"
#include "platform/posix/settings_file.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/demo_front_end.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/qt_front_end.h"
#include "platform/qt/dialogs/qt_update_window.h"
#include "platform/qt/quit_on_signal.h"

int main(int argc, char* argv[]) {
  // --help and --version answer before the display or the instance marker is
  // touched, so they work anywhere, even while the program runs.
  const vk::ProgramOptions options = vk::ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.action != vk::ProgramOptions::Action::Run) return vk::AnswerOnTerminal(options, std::cout, std::cerr);

  // Before anything can write: the web engine would ignore SIGPIPE only once
  // it runs, and libcurl (asked for no signals) leaves it alone.
  vk::IgnoreBrokenPipeSignal();
  // Declared before the application, so it goes after it: the stand-ins and
  // the demo's folder outlive the browser engine that uses them.
  std::unique_ptr<vk::DemoSession> demo;
  if (options.demo) {
    std::string error;
    demo = vk::DemoSession::Start(vk::PosixSystem().RunDirectory(), error);
    if (!demo) {
      std::cerr << "velkarin：演示模式无法启动：" << error << "\n";
      return 1;
    }
  }
  vk::ConfigureBrowserEngine();
  // On the heap, so the browser engine can be shut down (with the
  // application) before the process ends without running destructors.
  auto application = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velkarin"));
  QApplication::setQuitOnLastWindowClosed(true);
  vk::InstallChineseTranslations();

  vk::QtFrontEnd frontEnd;
  const auto& app = frontEnd.GetApp();
  vk::SettingsReadResult settings = vk::LoadSettingsFile(demo ? demo->SettingsPath() : vk::SettingsFilePath());
  app->ReplaceSettings(std::move(settings.settings));
  app->SetSettingsNotes(std::move(settings.ignoredNotes));
  if (demo) vk::UseDemoSession(frontEnd, *demo);

  // From here on SIGTERM and SIGINT end the program cleanly, the update step
  // included: a replacement is never cut short by a logout.
  vk::QuitApplicationOnTermination();

  // Without a skin the windows keep the toolkit's own look, so the outcome is not looked at.
  app->Skin().AttachSkin();
  if (!vk::SingleInstanceGuard(app->System(), app->Messages())) return 0;
  frontEnd.ChooseDataFolder();  // the update step keeps what it remembers there
  {
    // An update cut short is completed or taken back first; a finished update
    // ends the process in here; otherwise start-up goes on.
    vk::PosixUpdateSystem updateSystem;
    vk::QtUpdateWindow updateWindow;
    vk::CheckForUpdateAtStart(*app, updateWindow, updateSystem);
  }

  if (!vk::TerminationRequested()) {
    QPointer<vk::MainWindow> window = frontEnd.OpenMainWindow();
    if (demo) vk::MarkDemoWindow(window);
    application->exec();
    delete window.data();  // runs the window's destruction hooks (the skin comes off)
  }
  // The browser's profile is closed and the browser engine shut down with the
  // application, or the cookies of a sign-in made just before closing never
  // reach the disk.
  frontEnd.CloseBrowser();
  frontEnd.CloseSavedWork();
  application.reset();
  demo.reset();  // the stand-ins end and the demo's folder goes

  // The window is gone; workers still running are not waited for.
  std::fflush(nullptr);
  ::_exit(0);
}
