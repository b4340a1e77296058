#include "app/startup_update.h"

#include <cstdio>
#include <mutex>

#include "app/app.h"
#include "update/update_check.h"
#include "web/http_request.h"

namespace vk {

void CheckForUpdateAtStart(App& app, UpdateWindowPort& window, UpdateSystemPort& system) {
  const std::shared_ptr<const Settings> settings = app.CurrentSettings();
  if (settings->updateSourceUrl.empty()) return;

  // Lines come from the window thread and the download's thread; the main
  // window's log does not exist yet, so they wait with the settings notes.
  auto lines = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
  const UpdateLog log = [lines](const std::string& line) {
    std::lock_guard lock(lines->first);
    lines->second.push_back(line);
  };
  const HttpClientSettings http = settings->http;
  const std::optional<LatestVersionRecord> record = FetchUpdateRecord(
      settings->updateSourceUrl, settings->updatePublicKey, settings->updateCheckWaitSeconds,
      [http](const std::string& url) { return SendHttpRequest(url, {.client = &http}); }, log);
  if (record) {
    app.SetNoticeText(Utf8ToGbk(record->notice));
    UpdateContext context{kProgramVersion, app.System().RunDirectory(), http, app.Messages(), window, system, log};
    CheckForUpdate(*record, context);
  }

  std::vector<std::string> notes = app.SettingsNotes();
  std::lock_guard lock(lines->first);
  notes.insert(notes.end(), lines->second.begin(), lines->second.end());
  app.SetSettingsNotes(std::move(notes));
}

}  // namespace vk
