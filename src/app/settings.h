#pragma once
// The user's settings: one JSON file (UTF-8) in the user's configuration folder.
// A missing file means the defaults; a damaged file or a bad entry never stops
// the program: the entry keeps its default and a note says which was ignored.

#include <string>
#include <string_view>
#include <vector>

#include "filter/plate_score.h"
#include "web/http_client_settings.h"

namespace vk {

inline constexpr int kRegionCount = 53;

struct Settings {
  // Scheme and host of the information server, no path; empty = none configured.
  std::string infoServerUrl;
  // Host names of the regional portals in region order (kRegionCount of them).
  std::vector<std::string> portalHosts;
  // Scheme and host of one portal that every region opens instead of its own
  // (the demo portal of velkarin-services, http allowed); empty = none.
  std::string demoPortalUrl;
  // Time-outs, the answer size cap, an extra CA file and a proxy for every
  // HTTP request (keys httpConnectTimeoutSeconds, httpNoDataTimeoutSeconds,
  // httpTotalTimeoutSeconds, httpMaxBodyBytes, httpCaFile, httpProxy).
  HttpClientSettings http;
  // The query service of the check run: the absolute http(s) URL the form is
  // posted to, and the account name sent with it. The access token is a
  // secret and never lives here (see the credential store).
  std::string queryServiceUrl;
  std::string queryAccountName;
  // How many more times a plate is asked, each on a new connection, when the
  // service dropped its answer (closed the connection without one, or sent
  // nothing for the no-data time-out); 0: never.
  int queryDroppedRetries = 1;
  // Full URL of the update source's signed release record; empty = no check.
  std::string updateSourceUrl;
  // Base64 of the raw 32-byte Ed25519 key that release records must be signed with.
  std::string updatePublicKey;
  // Longest wait at start for the update source's answer, in seconds.
  int updateCheckWaitSeconds = 5;
  // The main window's size when it was last closed (its size before it was
  // maximised, if it was), 0 by 0 for its first size; and whether it was
  // maximised.
  int windowWidth = 0;
  int windowHeight = 0;
  bool windowMaximised = false;
  // The plates' score ("评分"): shapes with points, liked and disliked
  // digits; kept as the lines of the rules' text form (key scoreRules).
  ScoreRules scoreRules = DefaultScoreRules();
  // The last access token typed in "设置" could not be kept: no credential
  // store answered. The next start says so, since it finds no token.
  bool queryTokenNotKept = false;
};

// The maker's release key, the default of updatePublicKey.
inline constexpr const char* kMakerUpdatePublicKey = "nsCbsoO2BUxz/egqsuWxFSaGsnNW1ZnzEvSfLUMNfWg=";

Settings DefaultSettings();

struct SettingsReadResult {
  Settings settings;
  std::vector<std::string> ignoredNotes;  // GBK, one line per ignored entry, for the log
};

SettingsReadResult ParseSettings(std::string_view jsonUtf8);
std::string SerializeSettings(const Settings& settings);

// The settings file's path: $XDG_CONFIG_HOME/velkarin/settings.json, or under
// ~/.config when that variable is unset. Empty when neither can be found.
std::string SettingsFilePath();

bool IsValidHostName(std::string_view host);
bool IsValidServerUrl(std::string_view url);
// "http://" or "https://", a valid host (and port), then nothing or a path
// starting with "/"; no spaces or control characters anywhere.
bool IsValidAbsoluteHttpUrl(std::string_view url);
// Text without control characters (a line break could end a header line early).
bool IsPlainSettingText(std::string_view text, bool spacesAllowed);

}  // namespace vk
