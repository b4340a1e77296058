#pragma once
// The main window's size kept across starts, in the settings.

#include <string>

namespace vk {

class App;

struct WindowSize {
  int width = 0;
  int height = 0;
  bool maximised = false;
};

// What the settings remember: 0 by 0 when the window keeps its first size.
WindowSize RememberedWindowSize(const App& app);

// Keeps size (the window's size before it was maximised, and whether it is)
// in the settings, and writes them to settingsPath unless it is empty or
// nothing changed; a file that cannot be written is named in the log.
void RememberWindowSize(App& app, const WindowSize& size, const std::string& settingsPath);

}  // namespace vk
