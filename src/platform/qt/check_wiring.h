#pragma once
// The page "查号"'s check buttons and the settings dialog "设置" of the main window.

#include <memory>
#include <string>

namespace vk {

class App;
class MainWindow;

// "开始查询", "停止查询", and the header's "设置" button, which opens the
// settings dialog that writes settingsPath.
void WireCheckCommands(MainWindow* window, const std::shared_ptr<App>& app, const std::string& settingsPath);

}  // namespace vk
