#include "app/commands/settings_command.h"

#include "app/app.h"
#include "app/portal_list.h"
#include "app/worker.h"
#include "text/encoding.h"

namespace vk {

void WriteSettingsFile(App& app, const Settings& settings, const std::string& settingsPath) {
  if (!settingsPath.empty() &&
      !app.Files().WriteWholeFile(settingsPath, SerializeSettings(settings), FileAccess::OwnerOnly))
    app.Log().AppendLog(Gbk("设置文件无法写入：") + settingsPath);
}

std::string SaveEditedSettings(App& app, const SettingsEdit& edit, const std::optional<std::string>& newToken,
                               const std::string& settingsPath) {
  Settings changed;
  const std::string problem = ApplySettingsEdit(edit, *app.CurrentSettings(), changed);
  if (!problem.empty()) return problem;
  if (newToken) {
    app.SetQueryAccessToken(*newToken);
    const std::shared_ptr<SecretStorePort> store = app.SecretStore();
    // Kept in the settings, so the next start, finding no token, can say why.
    changed.queryTokenNotKept = !store || !store->WriteSecret(kQueryTokenSecretKey, *newToken);
    if (changed.queryTokenNotKept)
      app.Log().AppendLog(Gbk("凭据存储不可用：查询服务的访问令牌只保留到本次运行结束"));
  }
  app.ReplaceSettings(changed);
  // "跳转该地区" uses the new hosts at once; the information server is asked at the next start.
  app.Portals().Replace(PortalUrlsFor(changed));
  // The settings name the query account: for the user only.
  WriteSettingsFile(app, changed, settingsPath);
  return {};
}

void LoadQueryTokenFromStore(App& app) {
  const std::shared_ptr<SecretStorePort> store = app.SecretStore();
  std::string token;
  if (store && store->ReadSecret(kQueryTokenSecretKey, token)) app.OfferQueryAccessToken(std::move(token));
  if (app.QueryAccessToken().empty() && app.CurrentSettings()->queryTokenNotKept)
    app.Log().AppendLog(TokenNotKeptText());
}

std::string TokenNotKeptText() { return Gbk("凭据存储不可用，访问令牌没有保存，请在“设置”中重新填写"); }

void LoadQueryTokenAtStart(const std::shared_ptr<App>& app) {
  app->Window().SetButtonDisabled(WindowButton::StartCheck, true);
  StartJob([app](JobEnding&) { LoadQueryTokenFromStore(*app); },
           [app] { app->Window().SetButtonDisabled(WindowButton::StartCheck, false); });
}

}  // namespace vk
