#pragma once
// Everything the shell's logic reaches: the ports of the running front end, the
// settings, the built-in lists. One per process, shared with every worker
// (workers keep it alive through the shared pointer they were started with).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "app/operation_log.h"
#include "app/portal_list.h"
#include "app/settings.h"
#include "lists/list_layouts.h"
#include "lists/list_model.h"
#include "platform/clock_port.h"
#include "platform/cookie_store_port.h"
#include "platform/document_port.h"
#include "platform/file_dialog_port.h"
#include "platform/files_port.h"
#include "platform/log_port.h"
#include "platform/main_window_port.h"
#include "platform/message_box_port.h"
#include "platform/skin_port.h"
#include "platform/system_port.h"
#include "platform/window_tree_port.h"

namespace vk {

inline constexpr const char* kProgramVersion = "2.1.0";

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

  // A notice of the main window: title "温馨提示：", owned by the main window.
  void ShowNotice(const std::string& text, int icon = kIconInformation) {
    Messages().ShowMessage(text, kButtonsOk, icon, Gbk("温馨提示："), true);
  }

  Settings settings = DefaultSettings();
  std::vector<std::string> settingsNotes;  // GBK lines for the log: entries that were ignored
  std::string noticeText;                  // GBK, shown in the announcement group
  HttpGetText httpGet;                     // unset: no information server can be reached
  // 通用对话框1, given by the front end with its window; unset: every file
  // command counts as cancelled.
  std::shared_ptr<FileDialogPort> fileDialog;
  // The embedded browser 互联网浏览器1, given by the front end with its
  // window: its window tree and documents (for BrowserPage) and its cookie
  // store. Unset: there is no browser, so no page can be read.
  std::shared_ptr<WindowTreePort> browserWindows;
  std::shared_ptr<DocumentPort> browserDocuments;
  std::shared_ptr<CookieStorePort> browserCookies;

  std::string DataFolder() { return System().RunDirectory() + "/data"; }

 private:
  AppPorts ports_;
  OperationLog log_;
  PortalList portals_;
  ListModel segments_{kSegmentListLayout};
  ListModel plates_{kPlateListLayout};
};

}  // namespace vk
