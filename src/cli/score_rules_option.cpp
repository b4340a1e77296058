/*
 * Settles how a command scores and orders plates. ChooseScoreRules lets --rules override the
 * settings file and reports refusals in both languages; ReadOrderOption checks --order.
 */
#include "cli/score_rules_option.h"

#include "app/settings.h"
#include "cli/command_line.h"
#include "platform/posix/files.h"
#include "text/encoding.h"

namespace vk::cli {

namespace {

ScoreRules SettingsRules() {
  std::string json;
  const std::string path = SettingsFilePath();
  if (path.empty() || !ReadWholeFile(path, json)) return DefaultScoreRules();
  return ParseSettings(json).settings.scoreRules;
}

}  // namespace

int ChooseScoreRules(const ParsedOptions& parsed, std::ostream& err, ScoreRules& rules) {
  // Looked up directly, so that an empty "--rules=" is treated as a file name and does not fall
  // back to the settings.
  const auto file = parsed.values.find("--rules");
  if (file == parsed.values.end()) {
    rules = SettingsRules();
    return kExitOk;
  }
  std::string bytes;
  if (!ReadWholeFile(file->second, bytes)) {
    err << "无法读取评分规则文件 / cannot read the rules file: " << file->second << "\n";
    return kExitFailed;
  }
  // The rules are read as GBK: bytes that are valid UTF-8 are converted, others are taken to be
  // GBK already. Plain ASCII gives the same result either way.
  ScoreRulesReading reading = ReadScoreRules(IsValidUtf8(bytes) ? Utf8ToGbk(bytes) : bytes);
  if (!reading.refusedLine.empty()) {
    err << GbkToUtf8(ScoreRuleRefusalText(reading.refusedLine)) << "\n--rules: \""
        << GbkToUtf8(reading.refusedLine) << "\" is no rule / 不是评分规则\n";
    return kExitUsage;
  }
  rules = std::move(reading.rules);
  return kExitOk;
}

bool ReadOrderOption(const ParsedOptions& parsed, bool& scoreOrder) {
  const std::string order = OptionValue(parsed, "--order", "list");
  scoreOrder = order == "score";
  return scoreOrder || order == "list";
}

}  // namespace vk::cli
