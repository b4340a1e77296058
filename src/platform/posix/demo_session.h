#pragma once
// A running demo: a folder of its own for settings, browser profile and data
// (removed when the session ends), the stand-in services as a child process
// that ends with the program, and a settings file there that points at them.

#include <memory>
#include <string>

#include "platform/posix/service_process.h"

namespace vk {

class DemoSession {
 public:
  // Makes the folder, starts velkarin-services (found through
  // ServicesProgramCandidates of runDirectory), reads its update key and
  // writes the demo's settings file (DemoSettings) into the folder. Then the
  // environment changes for the rest of the process: the single-instance
  // marker gets a scope of the demo's own, so the demo and the user's own copy
  // never refuse each other, and the XDG data, configuration and cache
  // folders lie inside the demo's folder. Null with a reason (UTF-8) when any
  // step fails; nothing is left behind then.
  static std::unique_ptr<DemoSession> Start(const std::string& runDirectory, std::string& error);

  // Stops the stand-ins and removes the folder with everything in it.
  ~DemoSession();
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string SettingsPath() const { return folder_ + "/settings.json"; }
  std::string DataFolder() const { return folder_ + "/data"; }

 private:
  explicit DemoSession(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
  std::unique_ptr<ServiceProcess> services_;
};

}  // namespace vk
