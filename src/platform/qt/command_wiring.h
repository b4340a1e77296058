#pragma once
// Ties a button or menu item of the main window to a command of the logic.
// Commands reach the App through a weak pointer, like the window's other
// hooks, so a late click after the App went does nothing.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <memory>

#include "platform/qt/lists/list_menus.h"
#include "platform/qt/window/main_window.h"

namespace vk {

class App;

using WindowCommand = std::function<void(const std::shared_ptr<App>&)>;

inline std::function<void()> Forward(const std::weak_ptr<App>& weak, WindowCommand command) {
  return [weak, command = std::move(command)] {
    if (auto app = weak.lock()) command(app);
  };
}

inline void OnItem(QMenu* menu, const char* item, const std::weak_ptr<App>& app, WindowCommand command) {
  QObject::connect(MenuItem(menu, item), &QAction::triggered, menu, Forward(app, std::move(command)));
}

inline void OnButton(MainWindow* window, const char* name, const std::weak_ptr<App>& app, WindowCommand command) {
  QObject::connect(window->Button(name), &QPushButton::clicked, window, Forward(app, std::move(command)));
}

}  // namespace vk
