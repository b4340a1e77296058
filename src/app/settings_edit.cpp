/*
 * Turns settings into editable text and back. EditOf fills the texts; ApplySettingsEdit trims and
 * checks them in a fixed order and returns at the first bad entry. It changes a copy, so a refusal
 * leaves the caller's result alone. Score rules go back through their text form: the edited cells
 * are joined into lines that ReadScoreRules parses. The edit's texts are UTF-8, while the rules'
 * tokens and the messages are GBK, hence the conversions between them.
 */
#include "app/settings_edit.h"

#include <algorithm>
#include <vector>

#include "text/encoding.h"

namespace vk {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> HostLines(const std::string& text) {
  std::vector<std::string> hosts;
  std::size_t start = 0;
  while (start <= text.size()) {
    // After the last line break find gives npos; min cuts it to the text's size, so end + 1 passes
    // the size and ends the loop instead of wrapping to 0.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = Trimmed(text.substr(start, end - start));
    // Blank lines are dropped and don't count towards kRegionCount, so the line break EditOf puts
    // after the last host is harmless.
    if (!line.empty()) hosts.push_back(line);
    start = end + 1;
  }
  return hosts;
}

ScoreRulesEdit ScoreEditOf(const ScoreRules& rules) {
  ScoreRulesEdit edit;
  for (const ScoreRule& rule : rules.rules) edit.shapes.emplace_back(GbkToUtf8(rule.token), std::to_string(rule.points));
  // Puts commas between the digits: "869" becomes "8,6,9".
  auto listed = [](const std::string& digits) {
    std::string list;
    for (char d : digits) list += (list.empty() ? "" : ",") + std::string(1, d);
    return list;
  };
  edit.likedDigits = listed(rules.likedDigits);
  edit.likedPoints = std::to_string(rules.likedPoints);
  edit.dislikedDigits = listed(rules.dislikedDigits);
  edit.dislikedPoints = std::to_string(rules.dislikedPoints);
  return edit;
}

// The edit as the rules' text form (GBK), so it is checked by the same
// reader as a rules file; a line that reads as no rule is named.
std::string ApplyScoreEdit(const ScoreRulesEdit& edit, ScoreRules& rules) {
  std::string text;
  for (const auto& [shape, points] : edit.shapes) {
    const std::string token = Trimmed(shape);
    const std::string value = Trimmed(points);
    // A row with one filled cell is still passed on, so the reader judges it rather than the row
    // vanishing silently.
    if (!token.empty() || !value.empty()) text += Utf8ToGbk(token + " " + value) + "\n";
  }
  // Empty digits leave the line out, whatever the points cell holds.
  if (!Trimmed(edit.likedDigits).empty())
    text += Gbk("喜欢 ") + Utf8ToGbk(Trimmed(edit.likedDigits) + " " + Trimmed(edit.likedPoints)) + "\n";
  if (!Trimmed(edit.dislikedDigits).empty())
    text += Gbk("不喜欢 ") + Utf8ToGbk(Trimmed(edit.dislikedDigits) + " " + Trimmed(edit.dislikedPoints)) + "\n";
  ScoreRulesReading reading = ReadScoreRules(text);
  if (!reading.refusedLine.empty()) return ScoreRuleRefusalText(reading.refusedLine);
  rules = std::move(reading.rules);
  return {};
}

}  // namespace

SettingsEdit EditOf(const Settings& settings) {
  SettingsEdit edit{settings.queryServiceUrl, settings.queryAccountName, settings.infoServerUrl, {}, {}};
  for (const std::string& host : settings.portalHosts) edit.portalHostsText += host + "\n";
  edit.scoreRules = ScoreEditOf(settings.scoreRules);
  return edit;
}

std::string ApplySettingsEdit(const SettingsEdit& edit, const Settings& base, Settings& result) {
  Settings changed = base;
  changed.queryServiceUrl = Trimmed(edit.queryServiceUrl);
  if (!changed.queryServiceUrl.empty() && !IsValidAbsoluteHttpUrl(changed.queryServiceUrl))
    return Gbk("查询服务地址无效：请填写以 http:// 或 https:// 开头的完整网址，例如 http://127.0.0.1:8088/query");
  changed.queryAccountName = Trimmed(edit.queryAccountName);
  if (!IsPlainSettingText(changed.queryAccountName, false))
    return Gbk("查询账号无效：不能含有空格或控制字符");
  changed.infoServerUrl = Trimmed(edit.infoServerUrl);
  if (!changed.infoServerUrl.empty() && !IsValidServerUrl(changed.infoServerUrl))
    return Gbk("信息服务器地址无效：请填写 http:// 或 https:// 加主机名（可带端口），不带路径");
  const std::vector<std::string> hosts = HostLines(edit.portalHostsText);
  if (hosts.size() != static_cast<std::size_t>(kRegionCount))
    return Gbk("门户主机列表需要 ") + std::to_string(kRegionCount) + Gbk(" 行，每行一个主机名，现有 ") +
           std::to_string(hosts.size()) + Gbk(" 行");
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (!IsValidHostName(hosts[i]))
      return Gbk("门户主机列表第 ") + std::to_string(i + 1) + Gbk(" 行无效：") + Utf8ToGbk(hosts[i]);
  }
  changed.portalHosts = hosts;
  if (edit.scoreRules)
    if (std::string problem = ApplyScoreEdit(*edit.scoreRules, changed.scoreRules); !problem.empty()) return problem;
  // Reached only when every check passed; since base was copied first, result may be the same
  // object as base.
  result = std::move(changed);
  return {};
}

}  // namespace vk
