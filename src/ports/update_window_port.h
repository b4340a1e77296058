#pragma once
// The update window: no caption, 380 x 150, showing the download's progress.
// Its timer calls back every 100 ms while it runs. Callable from any thread
// but Run, which belongs to the thread that opened the program's windows.

#include <functional>
#include <string>

namespace vk {

struct UpdateWindowCallbacks {
  std::function<void()> opened;  // once, when the window has been created
  std::function<void()> tick;    // every 100 ms while the timer runs
};

class UpdateWindowPort {
 public:
  virtual ~UpdateWindowPort() = default;
  // Opens the window modally with the texts of 透明标签2 and 透明标签3 (GBK)
  // and returns when it has been closed (by its close button or Close).
  virtual void Run(const std::string& currentVersionText, const std::string& latestVersionText,
                   const UpdateWindowCallbacks& callbacks) = 0;
  virtual void SetProgressText(const std::string& text) = 0;  // 透明标签1, GBK
  virtual void SetProgressBar(int position) = 0;              // 进度条1, 0 to 100; above 100 shows it full
  virtual void StopTimer() = 0;
  // Nothing more will happen in the window: the update did not take place.
  // The window stays on its last text for the user to close; a window
  // without a user (a headless front end) closes here.
  virtual void UpdateAbandoned() = 0;
};

}  // namespace vk
