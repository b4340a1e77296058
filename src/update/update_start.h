#pragma once
// The update step of start-up, shared by the program and the update tests'
// probe: an update that was cut short is completed or taken back first, then
// the update source's record is fetched and vetted, its notice handed on, and
// CheckForUpdate runs.

#include <cstdint>
#include <functional>
#include <string>

#include "update/update_check.h"

namespace vk {

struct UpdateSource {
  std::string url;               // empty: no check
  std::string publicKeyBase64;   // the key the record must be signed with
  int waitSeconds = 5;           // longest wait for the record
  UpdateSourceGet get;
};

// Returns when no update took place (or the update window was closed); a
// finished update ends the process instead. showNotice gets the notice
// (UTF-8) of an accepted record.
void UpdateAtStart(const UpdateSource& source, std::int64_t nowUtcSeconds, UpdateContext& context,
                   const std::function<void(const std::string& noticeUtf8)>& showNotice);

}  // namespace vk
