#include "app/operation_log.h"

#include "app/time_text.h"
#include "platform/log_port.h"

namespace vk {

void OperationLog::AppendLog(const std::string& message, bool withTimeStamp) {
  std::string line;
  if (withTimeStamp) line = FormatTimeText(clock_, 1, 3) + " >>> ";
  line += message;
  line += "\r\n";
  std::lock_guard lock(mutex_);
  if (box_.LogByteLength() > kLogLimitBytes) box_.SetLogText({});
  box_.AppendLogText(line);
  box_.ScrollLogToBottom();
}

}  // namespace vk
