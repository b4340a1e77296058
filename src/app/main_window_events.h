#pragma once
// What the main window does on its own events. The front end calls these from
// its window thread.

#include <memory>

namespace vk {

class App;

// Once the window exists: makes the data folder and starts the loader.
void InitialiseMainWindow(const std::shared_ptr<App>& app);

// Asks "您真的要退出软件吗？" (during a check, after how many rows are still
// unasked and that they stay for "继续"); true when the user answers Yes.
bool ConfirmClose(App& app);

// Any click on a page tab hides the announcement group for good.
void OnPageTabClicked(App& app);

// Every 3000 ms: gives free memory back on a short-lived thread.
void OnTrimTimer(const std::shared_ptr<App>& app);

// The main window is about to go: the skin comes off.
void OnMainWindowDestroying(App& app);

inline constexpr int kTrimTimerPeriodMs = 3000;

}  // namespace vk
