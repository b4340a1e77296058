/*
 * Turns a front end into a demo one by replacing its settings path, data folder and secret store,
 * and marks the window's caption.
 */
#include "platform/qt/demo_front_end.h"

#include <QWidget>

#include "app/demo_mode.h"
#include "platform/memory/memory_secret_store.h"
#include "platform/posix/demo_session.h"
#include "platform/qt/qt_front_end.h"

namespace vk {

void UseDemoSession(QtFrontEnd& frontEnd, const DemoSession& demo) {
  const std::shared_ptr<App>& app = frontEnd.GetApp();
  std::vector<std::string> notes = app->SettingsNotes();
  notes.insert(notes.begin(), DemoLogLine(demo.Folder()));
  app->SetSettingsNotes(std::move(notes));
  frontEnd.SetSettingsPath(demo.SettingsPath());
  frontEnd.SetDataFolder(demo.DataFolder());
  // The user's own token stays in the desktop's store, untouched.
  auto store = std::make_shared<MemorySecretStore>();
  // Written before the store is handed over, so the App does not meet the new store without its
  // token.
  store->WriteSecret(kQueryTokenSecretKey, kDemoQueryToken);
  app->SetSecretStore(std::move(store));
}

void MarkDemoWindow(QWidget* window) {
  // Each call appends the mark again, so call it once per window.
  if (window) window->setWindowTitle(window->windowTitle() + QString::fromUtf8("（演示）"));
}

}  // namespace vk
