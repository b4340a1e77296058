#pragma once
// A plate's score: how much a person would like it, from rules they can read
// and change. A rule is a shape token exactly as "号型：" takes it (AABB, +4,
// 88$, ^8 …) with its points; a plate gets the points of every rule its
// digits fit, plus points for each liked digit and minus points for each
// disliked digit among them. The window's "评分" column, its sort, the check's
// score order and velkarin-cli all score through PlateScore, so they agree.
//
// The rules' text form (GBK here, UTF-8 in files and the settings), one rule
// a line, "#" starts a comment line:
//   AABB 30          a shape and its points (a whole number, may be negative)
//   喜欢 8,6,9 5      each of these digits adds 5 wherever it stands
//   不喜欢 4 10       each 4 takes 10 away

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "filter/number_shapes.h"

namespace vk {

// The largest number of points a rule or a digit may give or take.
inline constexpr int kMostRulePoints = 9999;

struct ScoreRule {
  std::string token;  // as written (GBK), for the reason text
  NumberShape shape;
  int points = 0;
};

struct ScoreRules {
  std::vector<ScoreRule> rules;
  std::string likedDigits;     // distinct digits '0'-'9', in the order written
  int likedPoints = 0;         // added per liked digit (0 or more)
  std::string dislikedDigits;
  int dislikedPoints = 0;      // taken away per disliked digit (0 or more)
};

// The rules the program starts with (docs/lists.md lists them): the common
// shapes, 8, 6 and 9 liked, 4 disliked.
const ScoreRules& DefaultScoreRules();

// Rules read from their text form. A line that is no rule refuses the whole
// text: no rules, and the line (GBK, trimmed) named.
struct ScoreRulesReading {
  ScoreRules rules;
  std::string refusedLine;
};
ScoreRulesReading ReadScoreRules(std::string_view text);

// The text form of rules (GBK, a line each, ended by "\n"); ReadScoreRules
// gives the same rules back.
std::string ScoreRulesText(const ScoreRules& rules);
// The same, a line per entry, without line ends.
std::vector<std::string> ScoreRulesLines(const ScoreRules& rules);

// What the window and the command line say about a refused line (GBK).
std::string ScoreRuleRefusalText(std::string_view line);

// Reads one shape token as "号型：" does; false when it is no single shape.
bool ReadOneShape(std::string_view token, NumberShape& shape);

// The score of a plate (GBK; its digits are what counts, letters and the
// province character skipped). Allocates nothing.
int PlateScore(std::string_view plate, const ScoreRules& rules);

// Why the plate scores what it does: "AABB +30，8×2 +10，4×1 −10"; empty
// when no rule and no digit gives or takes points. In UTF-8, unlike the
// logic's other texts: its minus sign (U+2212) has no place in GBK, and it
// is only ever shown (a shape token is ASCII, so nothing else is lost).
std::string PlateScoreReasonUtf8(std::string_view plate, const ScoreRules& rules);

}  // namespace vk
