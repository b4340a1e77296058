#pragma once
// The operation log box 编辑框_日志 as the logic sees it: a GBK text with "\r\n"
// line ends. Callable from any thread; each call is one request to the box.

#include <cstddef>
#include <string>

namespace vk {

class LogPort {
 public:
  virtual ~LogPort() = default;
  virtual std::size_t LogByteLength() = 0;  // length of the box's text in GBK bytes
  virtual std::string LogText() = 0;
  virtual void SetLogText(const std::string& text) = 0;
  virtual void AppendLogText(const std::string& text) = 0;
  virtual void ScrollLogToBottom() = 0;
};

}  // namespace vk
