#pragma once
// Ties the lists, their menus, the filter button, the export button and the
// file dialog of the main window to the logic's commands.

#include <memory>

namespace vk {

class App;
class MainWindow;

void WireListCommands(MainWindow* window, const std::shared_ptr<App>& app);

}  // namespace vk
