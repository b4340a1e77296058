/*
 * Runs the update step of start-up in a fixed order: repair, clean up, fetch, vet, show the
 * notice, check for the update. UpdateAtStart wraps UpdateSteps so that no exception from any of
 * these reaches the caller; it becomes a log line instead.
 */
#include "update/update_start.h"

#include <exception>

#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/archive_download.h"

namespace vk {

namespace {

void RemoveLeftOverDownload(const UpdateSite& site) {
  const std::string partial = site.runDirectory + "/" + kPartialDownloadName;
  // Logged only when a file was there and its removal succeeded.
  if (site.system.Exists(partial) && site.system.RemoveFile(partial)) site.log(Gbk("已删除上次未下载完的更新包"));
}

void UpdateSteps(const UpdateSource& source, std::int64_t nowUtcSeconds, UpdateContext& context,
                 const std::function<void(const std::string& noticeUtf8)>& showNotice) {
  // Whatever the settings say now: the program must be whole before it goes on.
  RecoverInterruptedUpdate(context.site);
  RemoveLeftOverDownload(context.site);
  const std::optional<LatestVersionRecord> record =
      FetchUpdateRecord(source.url, source.publicKeyBase64, source.waitSeconds, source.get, context.site.log);
  // Without an accepted record neither the notice nor the check follows; the repair and the
  // clean-up above are done by then.
  if (!record || !AcceptRecord(*record, nowUtcSeconds, context.site)) return;
  // Handed on before the check, since a finished update ends the process and would leave no chance
  // to show it.
  showNotice(record->notice);
  CheckForUpdate(*record, context);
}

}  // namespace

void UpdateAtStart(const UpdateSource& source, std::int64_t nowUtcSeconds, UpdateContext& context,
                   const std::function<void(const std::string& noticeUtf8)>& showNotice) {
  // Start-up goes on whatever went wrong here.
  try {
    UpdateSteps(source, nowUtcSeconds, context, showNotice);
  } catch (const std::exception& fault) {
    context.site.log(Gbk("更新检查出错，已跳过：") + Utf8ToGbk(fault.what()));
  } catch (...) {
    context.site.log(Gbk("更新检查出错，已跳过"));
  }
}

}  // namespace vk
