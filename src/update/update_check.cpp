/*
 * Fetches the release record, decides whether it may be used, and opens an update session when its
 * version differs from the running one. A record from FetchUpdateRecord has only been verified;
 * AcceptRecord adds expiry and serial, and CheckForUpdate repeats none of these tests, so it
 * relies on both having run before it. The last two share the update state in the data folder,
 * which holds the highest serial and the applied and refused digests.
 */
#include "update/update_check.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ports/message_box_port.h"
#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/update_session.h"
#include "update/update_state.h"
#include "web/url_utils.h"

namespace vk {

bool IsAllowedUpdateSource(const std::string& url) {
  return url.starts_with("https://") || (url.starts_with("http://") && IsLoopbackUrl(url));
}

std::optional<LatestVersionRecord> FetchUpdateRecord(const std::string& url, const std::string& publicKeyBase64,
                                                     int waitSeconds, UpdateSourceGet get, const UpdateLog& log) {
  if (url.empty() || !get) return std::nullopt;
  if (!IsAllowedUpdateSource(url)) {
    log(Gbk("更新服务器地址必须使用 https（本机回环地址除外），本次不检查更新：") + Utf8ToGbk(url));
    return std::nullopt;
  }
  // The request runs on a thread of its own that is never waited for beyond
  // the bound: a hung update source must not hold up the start.
  auto answer = std::make_shared<std::promise<std::string>>();
  // The promise is shared with the thread, so an answer that comes after this function has
  // returned still has somewhere to go.
  std::future<std::string> body = answer->get_future();
  try {
    // Everything is captured by value because the detached thread may outlive this call and its
    // arguments.
    std::thread([answer, url, get = std::move(get)] {
      try {
        answer->set_value(get(url));
      } catch (...) {
        // An exception leaving the thread would end the process; an empty body reads as a failed
        // request instead.
        answer->set_value({});
      }
    }).detach();
  } catch (...) {
    log(Gbk("无法查询更新"));
    return std::nullopt;
  }
  // A future taken from a promise does not block when destroyed, unlike one from std::async, so
  // returning here really abandons the request.
  if (body.wait_for(std::chrono::seconds(waitSeconds)) != std::future_status::ready) {
    log(Gbk("更新服务器未在 ") + std::to_string(waitSeconds) + Gbk(" 秒内应答，本次不检查更新"));
    return std::nullopt;
  }
  const std::string document = body.get();
  if (document.empty()) {
    log(Gbk("无法连接更新服务器，本次不检查更新"));
    return std::nullopt;
  }
  LatestVersionRecord record;
  if (const std::string refused = ReadVerifiedRecord(document, publicKeyBase64, record); !refused.empty()) {
    log(refused);
    return std::nullopt;
  }
  return record;
}

bool AcceptRecord(const LatestVersionRecord& record, std::int64_t nowUtcSeconds, const UpdateSite& site) {
  std::int64_t expiresAt = 0;
  // The expiry second itself is too late: with expiry 1000, 999 passes and 1000 is refused. An
  // unreadable time counts as expired.
  if (!ReadUtcTimeText(record.expires, expiresAt) || nowUtcSeconds >= expiresAt) {
    site.log(Gbk("更新信息已过期（") + Utf8ToGbk(record.expires) + Gbk("），已忽略"));
    return false;
  }
  UpdateState state = ReadUpdateState(site.files, site.dataFolder);
  // An equal serial passes, since the same record is met at many starts: with 7 stored, 6 is
  // refused, 7 passes without a write, and 8 is stored.
  if (record.serial < state.highestSerial) {
    site.log(Gbk("更新信息的序号 ") + std::to_string(record.serial) + Gbk(" 低于已接受的序号 ") +
             std::to_string(state.highestSerial) + Gbk("，可能是重放的旧记录，已忽略"));
    return false;
  }
  if (record.serial > state.highestSerial) {
    state.highestSerial = record.serial;
    if (!WriteUpdateState(site.files, site.dataFolder, state)) site.log(Gbk("无法保存更新信息的序号"));
  }
  return true;
}

void CheckForUpdate(const LatestVersionRecord& record, UpdateContext& context) {
  if (record.latestVersion == context.programVersion) return;
  const UpdateSite& site = context.site;
  if (context.installed) {
    site.log(Gbk("程序由软件包管理器安装，不自动更新；新版本 ") + Utf8ToGbk(record.latestVersion) +
             Gbk(" 请通过软件包管理器安装"));
    return;
  }
  // This state is also written back unchanged below, to learn whether the data folder takes a
  // write.
  const UpdateState state = ReadUpdateState(site.files, site.dataFolder);
  if (state.appliedSha256 == record.sha256) {
    site.log(Gbk("更新包已安装过一次，不再重复安装（sha256 ") + record.sha256 + Gbk("，版本 ") +
             Utf8ToGbk(record.latestVersion) + Gbk("）"));
    return;
  }
  if (state.refusedSha256 == record.sha256) {
    site.log(Gbk("更新包曾因内容不合要求被拒绝，不再下载（sha256 ") + record.sha256 + Gbk("，版本 ") +
             Utf8ToGbk(record.latestVersion) + Gbk("）"));
    return;
  }
  if (!site.system.IsWritableDirectory(site.runDirectory)) {
    site.log(Gbk("程序目录不可写，不进行自动更新"));
    return;
  }
  // An update is applied only once it is remembered (the replacement writes
  // that before its first step): where it cannot be, nothing is downloaded.
  if (!WriteUpdateState(site.files, site.dataFolder, state)) {
    site.log(Gbk("无法在数据目录记录更新，不进行自动更新"));
    return;
  }
  context.messages.ShowMessage(Gbk("当前版本需要更新,我们将会为您自动更新！请稍后..."), kButtonsOk, kIconInformation,
                               Gbk("温馨提示："), false);
  UpdateSession session(record, context);
  session.Run();
}

}  // namespace vk
