#include "app/demo_mode.h"

#include "app/app.h"
#include "text/encoding.h"

namespace vk {

std::vector<std::string> DemoServiceOptions() {
  return {"--info-text", "【演示】欢迎试用Velkarin查号软件！门户、查询服务和公告都来自本机的演示服务。",
          "--info-lines", "3",
          "--query-token", kDemoQueryToken,
          "--query-ending", "3=已占用",
          "--query-ending", "7=已占用",
          "--update-version", kProgramVersion,
          "--update-notice", "【演示】按“跳转该地区”打开演示门户，任意用户名即可登录。"};
}

Settings DemoSettings(const std::string& baseUrl, const std::string& updatePublicKey) {
  Settings settings = DefaultSettings();
  settings.infoServerUrl = baseUrl;
  settings.demoPortalUrl = baseUrl;
  settings.queryServiceUrl = baseUrl + "/query";
  settings.queryAccountName = kDemoQueryAccount;
  settings.updateSourceUrl = baseUrl + "/update/latest.json";
  settings.updatePublicKey = updatePublicKey;
  return settings;
}

std::string DemoLogLine(const std::string& folder) {
  // Paths are UTF-8 bytes; the log is GBK.
  return Gbk("演示模式：外部服务都由本机的演示服务代替，设置和数据放在 ") + Utf8ToGbk(folder) +
         Gbk("，程序结束时删除");
}

std::vector<std::string> ServicesProgramCandidates(const std::string& runDirectory) {
  return {runDirectory + "/velkarin-services", runDirectory + "/../services/velkarin-services"};
}

}  // namespace vk
