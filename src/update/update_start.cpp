#include "update/update_start.h"

namespace vk {

void UpdateAtStart(const UpdateSource& source, std::int64_t nowUtcSeconds, UpdateContext& context,
                   const std::function<void(const std::string& noticeUtf8)>& showNotice) {
  // Whatever the settings say now: the program must be whole before it goes on.
  RecoverInterruptedUpdate(context.site);
  const std::optional<LatestVersionRecord> record =
      FetchUpdateRecord(source.url, source.publicKeyBase64, source.waitSeconds, source.get, context.site.log);
  if (!record || !AcceptRecord(*record, nowUtcSeconds, context.site)) return;
  showNotice(record->notice);
  CheckForUpdate(*record, context);
}

}  // namespace vk
