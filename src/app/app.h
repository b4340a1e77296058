#pragma once
// Everything the shell's logic reaches: the ports of the running front end, the
// settings, the built-in lists. One per process, shared with every worker
// (workers keep it alive through the shared pointer they were started with).
// What the front end or a settings change may replace while workers run is
// Guarded: read as a copy or an immutable snapshot, never as a bare member.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "app/guarded.h"
#include "app/operation_log.h"
#include "app/portal_list.h"
#include "app/settings.h"
#include "collect/overdue_list.h"
#include "check/check_run.h"
#include "lists/list_layouts.h"
#include "lists/list_model.h"
#include "lists/list_undo.h"
#include "ports/clock_port.h"
#include "ports/cookie_store_port.h"
#include "ports/document_port.h"
#include "ports/file_dialog_port.h"
#include "ports/files_port.h"
#include "ports/log_port.h"
#include "ports/main_window_port.h"
#include "ports/message_box_port.h"
#include "ports/secret_store_port.h"
#include "ports/skin_port.h"
#include "ports/system_port.h"
#include "ports/window_tree_port.h"

namespace vk {

// The program's version: the project's (CMakeLists.txt, project VERSION),
// defined in app/program_version.cpp alone, so a build of another version
// differs in that one file.
extern const char* const kProgramVersion;

// Body of an HTTP GET of url, empty on any failure.
using HttpGetText = std::function<std::string(const std::string& url)>;

struct AppPorts {
  std::unique_ptr<MainWindowPort> window;
  std::unique_ptr<LogPort> logBox;
  std::unique_ptr<MessageBoxPort> messages;
  std::unique_ptr<ClockPort> clock;
  std::unique_ptr<SystemPort> system;
  std::unique_ptr<SkinPort> skin;
  std::unique_ptr<FilesPort> files;
};

// The embedded browser's sides that the page layer and the collectors use: its
// window tree and documents (for BrowserPage) and its cookie store.
struct BrowserPorts {
  std::shared_ptr<WindowTreePort> windows;
  std::shared_ptr<DocumentPort> documents;
  std::shared_ptr<CookieStorePort> cookies;
};

// The last command on the plate list that "撤销" can undo.
struct PlateListUndo {
  std::string name;  // GBK, as the log names the command ("删除选中", "排序" …)
  ListUndo kept;
};

class App {
 public:
  explicit App(AppPorts ports) : ports_(std::move(ports)), log_(*ports_.logBox, *ports_.clock) {}

  MainWindowPort& Window() { return *ports_.window; }
  MessageBoxPort& Messages() { return *ports_.messages; }
  ClockPort& Clock() { return *ports_.clock; }
  SystemPort& System() { return *ports_.system; }
  SkinPort& Skin() { return *ports_.skin; }
  LogPort& LogBox() { return *ports_.logBox; }
  FilesPort& Files() { return *ports_.files; }
  OperationLog& Log() { return log_; }
  PortalList& Portals() { return portals_; }
  ListModel& Segments() { return segments_; }  // 超级列表框1
  ListModel& Plates() { return plates_; }      // 超级列表框3
  // Used only by a job that holds the plate list (list_jobs.h), so by one at a time.
  PlateListUndo& PlateUndo() { return plateUndo_; }
  OverdueList& Overdue() { return overdue_; }  // overdueList, filled by "采集逾期"

  // A notice of the main window: title "温馨提示：", owned by the main window.
  void ShowNotice(const std::string& text, int icon = kIconInformation) {
    Messages().ShowMessage(text, kButtonsOk, icon, Gbk("温馨提示："), true);
  }

  // The settings as they stand: an immutable snapshot, so a worker that took
  // one keeps a consistent set even while the settings are replaced.
  std::shared_ptr<const Settings> CurrentSettings() const { return settings_.Get(); }
  void ReplaceSettings(Settings settings) { settings_.Set(std::make_shared<const Settings>(std::move(settings))); }
  // Copies the settings, lets edit change the copy and publishes it, as one step.
  void UpdateSettings(const std::function<void(Settings&)>& edit) {
    settings_.Update([&edit](std::shared_ptr<const Settings>& current) {
      Settings changed = *current;
      edit(changed);
      current = std::make_shared<const Settings>(std::move(changed));
    });
  }
  // GBK lines for the log: settings entries that were ignored.
  std::vector<std::string> SettingsNotes() const { return settingsNotes_.Get(); }
  void SetSettingsNotes(std::vector<std::string> notes) { settingsNotes_.Set(std::move(notes)); }
  // GBK, shown in the announcement group.
  std::string NoticeText() const { return noticeText_.Get(); }
  void SetNoticeText(std::string text) { noticeText_.Set(std::move(text)); }
  // Unset: no information server can be reached.
  HttpGetText HttpGet() const { return httpGet_.Get(); }
  void SetHttpGet(HttpGetText get) { httpGet_.Set(std::move(get)); }
  // 通用对话框1, given by the front end with its window; unset: every file
  // command counts as cancelled.
  std::shared_ptr<FileDialogPort> FileDialog() const { return fileDialog_.Get(); }
  void SetFileDialog(std::shared_ptr<FileDialogPort> dialog) { fileDialog_.Set(std::move(dialog)); }
  // The embedded browser 互联网浏览器1, given by the front end with its
  // window. Unset parts: there is no browser, so no page can be read.
  BrowserPorts Browser() const { return browser_.Get(); }
  void SetBrowser(BrowserPorts browser) { browser_.Set(std::move(browser)); }

  // The folder of the daily overdue files (and, by default, the browser
  // profile): the run directory's "data" unless another was chosen.
  std::string DataFolder() {
    std::string chosen = dataFolder_.Get();
    return chosen.empty() ? System().RunDirectory() + "/data" : chosen;
  }
  void SetDataFolder(std::string folder) { dataFolder_.Set(std::move(folder)); }

  // The window's choices kept from the last run (UTF-8 values by name, see
  // saved_choices.h), set before the loader starts.
  std::map<std::string, std::string> SavedChoices() const { return savedChoices_.Get(); }
  void SetSavedChoices(std::map<std::string, std::string> choices) { savedChoices_.Set(std::move(choices)); }

  // The check runs ("开始查询"/"停止查询") and their counters.
  CheckRunState& CheckRuns() { return *checkRuns_; }
  // Asked by every check worker before a plate goes to the query service.
  // Unset: no plate is overdue.
  // The query service's access token, held in memory only (the credential
  // store keeps it between runs). Never logged, never shown.
  std::string QueryAccessToken() const { return queryToken_.Get(); }
  void SetQueryAccessToken(std::string token) { queryToken_.Set(std::move(token)); }
  // Holds token unless one is held already, in one step (so the stored token
  // read at start never replaces one typed in "设置" meanwhile).
  void OfferQueryAccessToken(std::string token) {
    queryToken_.Update([&token](std::string& held) {
      if (held.empty()) held = std::move(token);
    });
  }
  // The credential store; unset: none answers, so a token lives for this run only.
  std::shared_ptr<SecretStorePort> SecretStore() const { return secretStore_.Get(); }
  void SetSecretStore(std::shared_ptr<SecretStorePort> store) { secretStore_.Set(std::move(store)); }

 private:
  AppPorts ports_;
  OperationLog log_;
  PortalList portals_;
  ListModel segments_{kSegmentListLayout};
  Guarded<std::shared_ptr<const Settings>> settings_{std::make_shared<const Settings>(DefaultSettings())};
  Guarded<std::vector<std::string>> settingsNotes_;
  Guarded<std::string> noticeText_;
  Guarded<HttpGetText> httpGet_;
  Guarded<std::shared_ptr<FileDialogPort>> fileDialog_;
  Guarded<BrowserPorts> browser_;
  Guarded<std::string> dataFolder_;
  Guarded<std::map<std::string, std::string>> savedChoices_;
  ListModel plates_{kPlateListLayout};
  PlateListUndo plateUndo_;
  OverdueList overdue_;
  std::shared_ptr<CheckRunState> checkRuns_ = std::make_shared<CheckRunState>();
  Guarded<std::string> queryToken_;
  Guarded<std::shared_ptr<SecretStorePort>> secretStore_;
};

}  // namespace vk
