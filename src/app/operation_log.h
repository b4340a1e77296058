#pragma once
// The operation log: one line per call, normally behind a time stamp.

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace vk {

class ClockPort;
class LogPort;

inline constexpr std::size_t kLogLimitBytes = 20000;

class OperationLog {
 public:
  OperationLog(LogPort& box, ClockPort& clock) : box_(box), clock_(clock) {}

  // message is GBK. The log is emptied first when it already holds more than
  // kLogLimitBytes bytes; it is never cut line by line.
  void AppendLog(const std::string& message, bool withTimeStamp = true);
  // AppendLog the first time this message is given in this run of the
  // program; later calls with the same text, and an empty text, add nothing.
  // For warnings that stand as long as a setting does.
  void AppendLogOnce(const std::string& message);

 private:
  LogPort& box_;
  ClockPort& clock_;
  // The limit test, the emptying and the append belong together: without it
  // one thread's emptying could wipe the line another thread just wrote.
  std::mutex mutex_;
  std::set<std::string> loggedOnce_;  // under mutex_
};

}  // namespace vk
