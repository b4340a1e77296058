#pragma once
// What the settings dialog "设置" edits, checked before anything is kept: the
// query service, the information server and the portal host list. The access
// token is not among these texts: it goes to the credential store.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"

namespace vk {

// The score rules as "设置" shows them (UTF-8, as typed): a table of shape →
// points, the liked digits and their points, the disliked digits and theirs.
struct ScoreRulesEdit {
  std::vector<std::pair<std::string, std::string>> shapes;  // rows with both cells empty are left out
  std::string likedDigits;  // "8,6,9"; empty: none
  std::string likedPoints;
  std::string dislikedDigits;
  std::string dislikedPoints;
};

struct SettingsEdit {
  std::string queryServiceUrl;   // UTF-8, as typed
  std::string queryAccountName;  // UTF-8
  std::string infoServerUrl;     // UTF-8
  std::string portalHostsText;   // one host per line, "\n" or "\r\n"
  std::optional<ScoreRulesEdit> scoreRules;  // none: the rules stay as they are
};

SettingsEdit EditOf(const Settings& settings);

// Applies edit to a copy of base. Returns an empty text when every entry is
// good (result then holds the new settings), else the message for the user
// (GBK) naming the first bad entry; result is then left untouched.
std::string ApplySettingsEdit(const SettingsEdit& edit, const Settings& base, Settings& result);

}  // namespace vk
