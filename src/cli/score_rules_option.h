#pragma once
// The score rules a command scores plates with: the file of --rules (the
// rules' text form, UTF-8 or GBK), else those of the window's settings file,
// else the defaults. The settings file is only read, never written.

#include <ostream>

#include "cli/option_parser.h"
#include "filter/plate_score.h"

namespace vk::cli {

// 0 when rules were chosen; otherwise the exit status, after a message on
// err: 1 for a rules file that cannot be read, 2 for a line that is no rule.
int ChooseScoreRules(const ParsedOptions& parsed, std::ostream& err, ScoreRules& rules);

// --order: "list" (the default) or "score"; false for anything else.
bool ReadOrderOption(const ParsedOptions& parsed, bool& scoreOrder);

}  // namespace vk::cli
