#pragma once
// Keeping what the settings dialog "设置" was given, and the access token's
// way from the credential store into the App at start.

#include <memory>
#include <optional>
#include <string>

#include "app/settings_edit.h"

namespace vk {

class App;

struct Settings;

// Writes settings to settingsPath (nothing when it is empty), for the user
// only; a file that cannot be written is named in the log.
void WriteSettingsFile(App& app, const Settings& settings, const std::string& settingsPath);

// Checks edit; when good, publishes the new settings and writes them to
// settingsPath (unless empty). A token that was typed (newToken given) goes
// to the credential store and is held by the App; when no store answers it is
// held for this run only and the log says so. Returns the message for the
// user (GBK) when an entry is bad (nothing is kept then), else empty.
std::string SaveEditedSettings(App& app, const SettingsEdit& edit, const std::optional<std::string>& newToken,
                               const std::string& settingsPath);

// The token the credential store keeps, if any, into the App, unless the App
// holds one already. Still without one, when the last token typed could not
// be kept, the log says so (TokenNotKeptText).
void LoadQueryTokenFromStore(App& app);

// "凭据存储不可用，访问令牌没有保存，请在“设置”中重新填写" (GBK).
std::string TokenNotKeptText();

// At start: "开始查询" is disabled while LoadQueryTokenFromStore runs on a
// worker (a store may take seconds to answer, or never answer), and enabled
// again when the read has ended, whatever its outcome, so no run goes out
// before the stored token is held.
void LoadQueryTokenAtStart(const std::shared_ptr<App>& app);

}  // namespace vk
