#pragma once
// The operation log: one line per call, normally behind a time stamp.

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
  // AppendLog once the start-up loader has written the log's opening lines
  // (at once after OpeningLinesWritten, else then): what another start-up
  // thread has to say never comes before them.
  void AppendLogAfterOpening(const std::string& message);
  void OpeningLinesWritten();

 private:
  LogPort& box_;
  ClockPort& clock_;
  // The limit test, the emptying and the append belong together: without it
  // one thread's emptying could wipe the line another thread just wrote.
  std::mutex mutex_;
  std::set<std::string> loggedOnce_;  // under mutex_
  bool openingWritten_ = false;               // under mutex_
  std::vector<std::string> afterOpening_;     // under mutex_, until then
};

}  // namespace vk
