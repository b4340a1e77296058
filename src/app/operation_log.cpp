/*
 * Puts lines into the log box through AppendLog, which the other entry points reach after a test
 * of their own: one drops repeated texts, the other holds lines back until OpeningLinesWritten.
 * They share one mutex, which is not recursive, so each lets go of it before it calls AppendLog.
 */
#include "app/operation_log.h"

#include "text/time_text.h"
#include "ports/clock_port.h"
#include "ports/log_port.h"

namespace vk {

void OperationLog::AppendLogOnce(const std::string& message) {
  if (message.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // insert tests and records in one step, so of two threads with the same text just one goes on.
    if (!loggedOnce_.insert(message).second) return;
  }
  AppendLog(message);
}

void OperationLog::AppendLogAfterOpening(const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    if (!openingWritten_) {
      afterOpening_.push_back(message);
      return;
    }
  }
  AppendLog(message);
}

void OperationLog::OpeningLinesWritten() {
  std::vector<std::string> waiting;
  {
    std::lock_guard lock(mutex_);
    openingWritten_ = true;
    waiting.swap(afterOpening_);
  }
  for (const std::string& message : waiting) AppendLog(message);
}

void OperationLog::AppendLog(const std::string& message, bool withTimeStamp) {
  std::string line;
  if (withTimeStamp) line = FormatTimeText(clock_.Now(), 1, 3, clock_.IsTwentyFourHourClock()) + " >>> ";
  line += message;
  line += "\r\n";
  std::lock_guard lock(mutex_);
  // Tested before the append: at 19990 bytes a 60-byte line still goes in, and the next call
  // empties the box.
  if (box_.LogByteLength() > kLogLimitBytes) box_.SetLogText({});
  box_.AppendLogText(line);
  box_.ScrollLogToBottom();
}

}  // namespace vk
