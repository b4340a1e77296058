#pragma once
// The window tree around the embedded browser, as the page layer walks it to
// find the window that hosts the page and to ask that window for its document.
// Handles are positive numbers; 0 means no window.

#include <cstdint>
#include <string>

namespace vk {

using WindowHandle = std::int32_t;

// Send flag: give up at once when the receiving side is known not to answer.
inline constexpr unsigned kSendAbortIfHung = 2;

class WindowTreePort {
 public:
  virtual ~WindowTreePort() = default;

  // The window of the browser control 互联网浏览器1; 0 when there is none.
  virtual WindowHandle BrowserControl() = 0;

  // Class name of a window, at most 255 bytes; empty for an invalid handle.
  virtual std::string ClassName(WindowHandle window) = 0;

  // The child of parent after `after` (the first one when after is 0), in the
  // window system's order; 0 after the last or for an invalid parent.
  virtual WindowHandle NextChild(WindowHandle parent, WindowHandle after) = 0;

  // Runs the window thread's pending events once, then returns.
  virtual void ProcessPendingMessages() = 0;

  // The same number for the same name for as long as the program runs.
  virtual unsigned RegisterMessage(const std::string& name) = 0;

  // Delivers a message and hands back the window's answer. False when the
  // window did not answer within timeoutMs (or at once, with
  // kSendAbortIfHung, when it cannot); answer is then left as it was.
  virtual bool SendWithTimeout(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                               unsigned flags, unsigned timeoutMs, std::intptr_t& answer) = 0;
};

}  // namespace vk
