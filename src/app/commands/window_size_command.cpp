#include "app/commands/window_size_command.h"

#include "app/app.h"
#include "app/commands/settings_command.h"

namespace vk {

WindowSize RememberedWindowSize(const App& app) {
  const std::shared_ptr<const Settings> settings = app.CurrentSettings();
  return {settings->windowWidth, settings->windowHeight, settings->windowMaximised};
}

void RememberWindowSize(App& app, const WindowSize& size, const std::string& settingsPath) {
  Settings changed = *app.CurrentSettings();
  if (changed.windowWidth == size.width && changed.windowHeight == size.height &&
      changed.windowMaximised == size.maximised)
    return;
  changed.windowWidth = size.width;
  changed.windowHeight = size.height;
  changed.windowMaximised = size.maximised;
  app.ReplaceSettings(changed);
  WriteSettingsFile(app, changed, settingsPath);
}

}  // namespace vk
