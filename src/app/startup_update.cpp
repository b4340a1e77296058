/*
 * Runs the start-up update step with the app's settings, files and message port, and carries its
 * outcome back into the app. A notice becomes the app's notice text at once, while log lines are
 * gathered and added to the settings notes after UpdateAtStart returns.
 */
#include "app/startup_update.h"

#include <ctime>
#include <mutex>

#include "app/app.h"
#include "app/data_folder.h"
#include "update/update_start.h"
#include "web/http_request.h"

namespace vk {

void CheckForUpdateAtStart(App& app, UpdateWindowPort& window, UpdateSystemPort& system) {
  const std::shared_ptr<const Settings> settings = app.CurrentSettings();

  // Lines come from the window thread and the download's thread; the main
  // window's log does not exist yet, so they wait with the settings notes.
  auto lines = std::make_shared<std::pair<std::mutex, std::vector<std::string>>>();
  // The closure shares ownership of lines, so a copy of log that outlives this function still
  // writes to valid memory.
  const UpdateLog log = [lines](const std::string& line) {
    std::lock_guard lock(lines->first);
    lines->second.push_back(line);
  };
  const HttpClientSettings http = settings->http;
  const std::string runDirectory = app.System().RunDirectory();
  UpdateContext context{.programVersion = kProgramVersion,
                        .installed = RunsFromInstalledPrefix(app.Files(), runDirectory),
                        .http = http,
                        .messages = app.Messages(),
                        .window = window,
                        .site = {runDirectory, app.DataFolder(), system, app.Files(), log}};
  // The closure holds its own copy of http, so the client pointer stays valid whenever it is
  // called.
  const UpdateSource source{settings->updateSourceUrl, settings->updatePublicKey, settings->updateCheckWaitSeconds,
                            [http](const std::string& url) { return SendHttpRequest(url, {.client = &http}); }};
  UpdateAtStart(source, std::time(nullptr), context,
                [&app](const std::string& notice) { app.SetNoticeText(Utf8ToGbk(notice)); });

  std::vector<std::string> notes = app.SettingsNotes();
  // Another thread may still be logging; a line added after this copy doesn't reach the notes.
  std::lock_guard lock(lines->first);
  notes.insert(notes.end(), lines->second.begin(), lines->second.end());
  app.SetSettingsNotes(std::move(notes));
}

}  // namespace vk
