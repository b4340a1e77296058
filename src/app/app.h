#pragma once
// Everything the shell's logic reaches: the ports of the running front end, the
// settings, the built-in lists. One per process, shared with every worker
// (workers keep it alive through the shared pointer they were started with).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/operation_log.h"
#include "app/portal_list.h"
#include "app/settings.h"
#include "platform/clock_port.h"
#include "platform/log_port.h"
#include "platform/main_window_port.h"
#include "platform/message_box_port.h"
#include "platform/skin_port.h"
#include "platform/system_port.h"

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
  OperationLog& Log() { return log_; }
  PortalList& Portals() { return portals_; }

  Settings settings = DefaultSettings();
  std::vector<std::string> settingsNotes;  // GBK lines for the log: entries that were ignored
  std::string noticeText;                  // GBK, shown in the announcement group
  HttpGetText httpGet;                     // unset: no information server can be reached

  std::string DataFolder() { return System().RunDirectory() + "/data"; }

 private:
  AppPorts ports_;
  OperationLog log_;
  PortalList portals_;
};

}  // namespace vk
