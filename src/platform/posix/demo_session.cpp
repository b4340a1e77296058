#include "platform/posix/demo_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/demo_mode.h"
#include "platform/posix/files.h"
#include "platform/posix/instance_marker.h"
#include "web/http_request.h"

namespace vk {

namespace {

std::string MakeDemoFolder() {
  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "velkarin-demo-XXXXXX").string();
  if (ec || !::mkdtemp(folder.data())) return {};
  return folder;
}

std::string FindServicesProgram(const std::string& runDirectory) {
  for (const std::string& candidate : ServicesProgramCandidates(runDirectory)) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The environment this process (and the browser's helper processes) runs
// with. The instance scope is added to one the environment already has (a
// test's), so demos of different tests stay apart too. The user's folders of
// data, configuration and cache move into the demo's folder: the toolkit and
// the browser engine write there on their own (the engine's preferences of
// the profile, the file dialog's state), and in the demo none of that may
// reach the user's.
void UseDemoEnvironment(const std::string& folder) {
  const char* scope = std::getenv(kInstanceScopeVariable);
  const std::string demoScope = scope && *scope ? std::string(scope) + "-demo" : "demo";
  ::setenv(kInstanceScopeVariable, demoScope.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder + "/xdg-data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder + "/xdg-config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder + "/xdg-cache").c_str(), 1);
}

}  // namespace

std::unique_ptr<DemoSession> DemoSession::Start(const std::string& runDirectory, std::string& error) {
  const std::string program = FindServicesProgram(runDirectory);
  if (program.empty()) {
    error = "找不到演示服务 velkarin-services（应在 " + runDirectory + " 中）";
    return nullptr;
  }
  const std::string folder = MakeDemoFolder();
  if (folder.empty()) {
    error = "无法创建演示用的临时文件夹";
    return nullptr;
  }
  std::unique_ptr<DemoSession> session(new DemoSession(folder));
  session->services_ = std::make_unique<ServiceProcess>(program, DemoServiceOptions());
  if (!session->services_->Started()) {
    error = "演示服务没有启动：" + session->services_->Output();
    return nullptr;
  }
  // The stand-in signs its release record with a key of this run only; the
  // program trusts that key and no other, as it would the maker's.
  const std::string baseUrl = session->services_->BaseUrl();
  const std::string publicKey = SendHttpRequest(baseUrl + "/update/public-key");
  if (publicKey.empty()) {
    error = "演示服务没有给出更新源的公钥";
    return nullptr;
  }
  if (!WriteWholeFile(session->SettingsPath(), SerializeSettings(DemoSettings(baseUrl, publicKey)),
                      FileAccess::OwnerOnly)) {
    error = "无法写入演示用的设置文件";
    return nullptr;
  }
  UseDemoEnvironment(folder);
  return session;
}

DemoSession::~DemoSession() {
  services_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace vk
