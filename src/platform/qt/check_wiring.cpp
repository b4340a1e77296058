/*
 * Connects the check buttons, the retry menu item and the settings button to their commands. Both
 * ways of starting a run are also handed a callback that opens the settings dialog, so the command
 * can ask for settings itself.
 */
#include "platform/qt/check_wiring.h"

#include "app/app.h"
#include "app/commands/check_command.h"
#include "platform/qt/command_wiring.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/dialogs/settings_dialog.h"

namespace vk {

void WireCheckCommands(MainWindow* window, const std::shared_ptr<App>& app, const std::string& settingsPath) {
  const std::weak_ptr<App> weak = app;
  // True only when the dialog was accepted. The start commands get this result through their
  // callback; the settings button's WindowCommand returns void and drops it.
  auto openSettings = [window, settingsPath](const std::shared_ptr<App>& a) {
    SettingsDialog dialog(a, settingsPath, window);
    if (dialog.exec() != QDialog::Accepted) return false;
    // New score rules show in the plate list's "评分" at once.
    window->PlateList()->viewport()->update();
    return true;
  };
  OnButton(window, "超级按钮_开始查询", weak, [openSettings](const auto& a) {
    StartCheckRun(a, [a, openSettings] { return openSettings(a); });
  });
  OnButton(window, "超级按钮_停止查询", weak, [](const auto& a) { StopCheckRun(*a); });
  OnItem(window->PlateMenu(), "重查失败", weak, [openSettings](const auto& a) {
    StartFailedCheckRun(a, [a, openSettings] { return openSettings(a); });
  });
  OnButton(window, "按钮_设置", weak, openSettings);
}

}  // namespace vk
