#include "platform/qt/qt_front_end.h"

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QWebEngineView>

#include "app/data_folder.h"
#include "app/main_window_events.h"
#include "app/commands/collect_commands.h"
#include "app/commands/open_region_portal.h"
#include "app/commands/settings_command.h"
#include "app/commands/window_size_command.h"
#include "platform/keychain/keychain_store.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_system.h"
#include "platform/qt/browser/browser_load_failures.h"
#include "platform/qt/check_wiring.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/lists/list_wiring.h"
#include "platform/qt/window/first_paint.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/dialogs/qt_message_box.h"
#include "platform/qt/window/qt_skin.h"
#include "platform/qt/window/qt_window_ports.h"
#include "web/http_request.h"

namespace vk {

namespace {

// A window that has not painted by then is not on the screen (minimised, or
// no display that shows it): the start goes on without waiting longer.
constexpr int kFirstPaintBoundMs = 2000;

// The size to remember: before maximising, when the window is maximised.
WindowSize SizeOf(const QWidget* window) {
  const bool maximised = window->isMaximized();
  const QSize size = maximised && window->normalGeometry().isValid() ? window->normalGeometry().size() : window->size();
  return {size.width(), size.height(), maximised};
}

void ShowAtRememberedSize(QWidget* window, const WindowSize& size) {
  // A remembered size below the smallest is raised to it (the window's own minimum).
  if (size.width > 0 && size.height > 0) window->resize(size.width, size.height);
  if (size.maximised)
    window->showMaximized();
  else
    window->show();
}

}  // namespace

void ConfigureBrowserEngine() {
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Keep Chromium from phoning home on its own: the program talks to the
  // portals the user opens, nothing else.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --disable-background-networking --disable-component-update";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  UseChineseLocale();
}

QtFrontEnd::QtFrontEnd() {
  AppPorts ports;
  auto windowPort = std::make_unique<QtMainWindowPort>();
  auto logBox = std::make_unique<QtLogBox>();
  auto messages = std::make_unique<QtMessageBox>();
  windowPort_ = windowPort.get();
  logBox_ = logBox.get();
  messages_ = messages.get();
  ports.window = std::move(windowPort);
  ports.logBox = std::move(logBox);
  ports.messages = std::move(messages);
  ports.clock = std::make_unique<PosixClock>();
  ports.system = std::make_unique<PosixSystem>();
  ports.skin = std::make_unique<QtSkin>();
  ports.files = std::make_unique<PosixFiles>();
  app_ = std::make_shared<App>(std::move(ports));
  // GETs of the shell (the information server) use the settings' HTTP limits.
  app_->SetHttpGet([app = app_.get()](const std::string& url) {
    const std::shared_ptr<const Settings> settings = app->CurrentSettings();
    return SendHttpRequest(url, {.client = &settings->http});
  });
  browser_ = std::make_unique<BrowserSession>(*app_);
  app_->SetSecretStore(std::make_shared<KeychainStore>());
  settingsPath_ = SettingsFilePath();
}

QtFrontEnd::~QtFrontEnd() { CloseSavedWork(); }

void QtFrontEnd::ChooseDataFolder() {
  if (dataFolderChosen_) return;
  dataFolderChosen_ = true;
  if (dataFolder_.empty())
    ChooseAppDataFolder(*app_);
  else
    app_->SetDataFolder(dataFolder_);
}

MainWindow* QtFrontEnd::OpenMainWindow() {
  auto* window = new MainWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  windowPort_->Bind(window);
  logBox_->Bind(window);
  messages_->SetOwner(window);
  ChooseDataFolder();
  // The choices of the last run are in place before the window is shown and
  // the loader fills the region and line boxes; the lists follow as they load.
  savedWork_ = std::make_unique<SavedWork>(app_);
  savedWork_->Open();
  savedWork_->Attach(window);

  std::weak_ptr<App> weak = app_;
  MainWindowHooks hooks;
  hooks.confirmClose = [weak, window, path = settingsPath_] {
    auto app = weak.lock();
    if (app && !ConfirmClose(*app)) return false;
    if (app) RememberWindowSize(*app, SizeOf(window), path);
    return true;
  };
  hooks.tabClicked = [weak](int) {
    if (auto app = weak.lock()) OnPageTabClicked(*app);
  };
  hooks.timerTick = [weak] {
    if (auto app = weak.lock()) OnTrimTimer(app);
  };
  hooks.aboutToBeDestroyed = [weak] {
    if (auto app = weak.lock()) OnMainWindowDestroying(*app);
  };
  window->SetHooks(std::move(hooks));
  // SIGTERM and SIGINT end the event loop without closing the window: its
  // size is kept then too, as a close keeps it.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                   [weak, window, path = settingsPath_] {
                     if (auto app = weak.lock()) RememberWindowSize(*app, SizeOf(window), path);
                   });
  WireListCommands(window, app_);
  WireCheckCommands(window, app_, settingsPath_);
  QObject::connect(window->Button("按钮1"), &QPushButton::clicked, window, [weak] {
    if (auto app = weak.lock()) OpenRegionPortal(*app);
  });
  QObject::connect(window->Button("按钮3"), &QPushButton::clicked, window, [weak] {
    if (auto app = weak.lock()) OnCollectSegmentsClicked(app);
  });
  QObject::connect(window->Button("按钮2"), &QPushButton::clicked, window, [weak] {
    if (auto app = weak.lock()) OnCollectOverdueClicked(app);
  });

  ShowAtRememberedSize(window, RememberedWindowSize(*app_));
  // The browser engine's start (its profile, its helper processes) is the
  // longest part of opening the window and the first picture does not need
  // it: the user sees the window first, then the browser comes up inside it,
  // before anything else of the start runs.
  WaitForFirstPaint(window, kFirstPaintBoundMs);
  browser_->Attach(window, browserStorage_.isEmpty() ? QString::fromStdString(app_->DataFolder() + "/browser")
                                                    : browserStorage_);
  LogLoadFailures(window->Browser()->page(), [weak](const std::string& line) {
    if (auto app = weak.lock()) app->Log().AppendLog(line);
  });
  window->StartTimer();
  InitialiseMainWindow(app_);
  // The access token comes from the credential store, never from a file; it
  // is read off the window's thread, "开始查询" waiting for it.
  LoadQueryTokenAtStart(app_);
  return window;
}

void QtFrontEnd::CloseBrowser() { browser_.reset(); }

void QtFrontEnd::CloseSavedWork() { savedWork_.reset(); }

}  // namespace vk
