/*
 * Scores plates by a set of rules and converts those rules from and to text. A rule text is read
 * line by line, each line either giving points to a number shape or setting the liked or disliked
 * digits. PlateScore and PlateScoreReasonUtf8 both reduce the plate to its digits first and apply
 * the same rules, so a change to one has to be made in the other or the reason no longer adds up
 * to the score.
 */
#include "filter/plate_score.h"

#include <algorithm>
#include <cstdlib>

#include "filter/comma_separated.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

// A plate has 5 or 6 digits; an imported line may hold more, which count
// up to this many.
constexpr std::size_t kMostDigits = 32;

// A fixed buffer, so scoring a plate needs no allocation for its digits. View points into the
// object and must not outlive it.
struct Digits {
  std::array<char, kMostDigits> at{};
  std::size_t count = 0;
  std::string_view View() const { return {at.data(), count}; }
};

// The ASCII digits of a GBK text, a two-byte character skipped whole.
Digits DigitsOf(std::string_view plate) {
  Digits digits;
  for (std::size_t i = 0; i < plate.size() && digits.count < kMostDigits; ++i) {
    const unsigned char c = static_cast<unsigned char>(plate[i]);
    // Both bytes of a pair are passed over, so the second is never examined as a digit. A lone
    // high byte at the end falls through and is ignored too.
    if (c >= 0x81 && i + 1 < plate.size()) {
      ++i;
      continue;
    }
    if (c >= '0' && c <= '9') digits.at[digits.count++] = static_cast<char>(c);
  }
  return digits;
}

// "+30", "−10" (the minus sign, U+2212; UTF-8), "+0".
std::string SignedPointsUtf8(int points) {
  return (points < 0 ? std::string("\u2212") : std::string("+")) + std::to_string(std::abs(points));
}

// Whole number within ±kMostRulePoints, an optional sign before it.
bool ReadPoints(std::string_view text, int& points) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Four characters at most, leading zeros included, so value cannot overflow and 00010 is
  // refused. A sign with nothing after it is refused as well.
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Set before the range is checked, so points means something only when the result is true.
  points = negative ? -value : value;
  return value <= kMostRulePoints;
}

// "8,6,9", "869" or "8，6，9": distinct digits in the order written.
bool ReadDigitList(std::string_view text, std::string& digits) {
  digits.clear();
  for (const std::string& piece : SplitAtCommas(text)) {
    for (char c : piece) {
      if (c < '0' || c > '9') return false;
      // A repeated digit is kept once: 8,8,6 gives 86. Otherwise its points would be counted twice
      // for each occurrence.
      if (digits.find(c) == std::string::npos) digits.push_back(c);
    }
  }
  return !digits.empty();
}

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ReadLine(std::string_view line, ScoreRules& rules) {
  const std::vector<std::string_view> words = Words(line);
  // Three words make a digit line and two a shape line; other counts are refused below.
  if (words.size() == 3 && (words[0] == Gbk("喜欢") || words[0] == Gbk("不喜欢"))) {
    const bool liked = words[0] == Gbk("喜欢");
    int points = 0;
    // The first word already says whether points are added or taken away, so a negative number is
    // refused here.
    if (!ReadPoints(words[2], points) || points < 0) return false;
    // ReadDigitList clears its target, so a later line of the same kind replaces the earlier one:
    // after 喜欢 8 5 and 喜欢 6 3, only 6 is liked, at 3 points.
    if (!ReadDigitList(words[1], liked ? rules.likedDigits : rules.dislikedDigits)) return false;
    (liked ? rules.likedPoints : rules.dislikedPoints) = points;
    return true;
  }
  ScoreRule rule;
  // Points may be negative here. Shape rules add up, so the same shape on two lines counts twice.
  if (words.size() != 2 || !ReadOneShape(words[0], rule.shape) || !ReadPoints(words[1], rule.points)) return false;
  rule.token = std::string(words[0]);
  rules.rules.push_back(std::move(rule));
  return true;
}

// "喜欢 8,6,9 5".
std::string DigitLine(const char* word, const std::string& digits, int points) {
  std::string list;
  // 869 is written as 8,6,9.
  for (char d : digits) list += (list.empty() ? "" : ",") + std::string(1, d);
  return Gbk(word) + " " + list + " " + std::to_string(points);
}

ScoreRules MakeDefaults() {
  ScoreRules rules;
  const std::pair<const char*, int> shapes[] = {{"AAAA", 60}, {"AAA", 40}, {"AABB", 30}, {"ABAB", 20}, {"ABBA", 20},
                                                {"+4", 40},   {"+3", 20},  {"-3", 10},   {"88$", 20},  {"AA$", 10}};
  for (const auto& [token, points] : shapes) {
    ScoreRule rule;
    rule.token = token;
    // The result is not checked, so a token added to the table must be a valid shape.
    ReadOneShape(token, rule.shape);
    rule.points = points;
    rules.rules.push_back(rule);
  }
  rules.likedDigits = "869";
  rules.likedPoints = 5;
  rules.dislikedDigits = "4";
  rules.dislikedPoints = 10;
  return rules;
}

}  // namespace

const ScoreRules& DefaultScoreRules() {
  // Built on the first call and kept, so the returned reference stays valid until the program
  // ends.
  static const ScoreRules defaults = MakeDefaults();
  return defaults;
}

bool ReadOneShape(std::string_view token, NumberShape& shape) {
  // Without this, a token with a comma at its end would pass, because ReadShapeList ignores empty
  // pieces.
  if (token.find(',') != std::string_view::npos) return false;
  ShapeList list = ReadShapeList(token);
  // shape is left untouched when the token is refused.
  if (list.shapes.size() != 1 || !list.refusedToken.empty()) return false;
  shape = list.shapes.front();
  return true;
}

ScoreRulesReading ReadScoreRules(std::string_view text) {
  ScoreRulesReading reading;
  for (std::string raw : SplitBytes(text, "\n")) {
    // A text with Windows line ends leaves a \r on each piece.
    if (raw.ends_with('\r')) raw.pop_back();
    const std::string line = TrimText(raw);
    if (line.empty() || line.starts_with('#')) continue;
    // One bad line refuses the whole text: the rules read so far are dropped and the trimmed line
    // is handed back.
    if (!ReadLine(line, reading.rules)) return {{}, line};
  }
  return reading;
}

std::vector<std::string> ScoreRulesLines(const ScoreRules& rules) {
  std::vector<std::string> lines;
  for (const ScoreRule& rule : rules.rules) lines.push_back(rule.token + " " + std::to_string(rule.points));
  // A digit line without digits would be refused by ReadLine, so none is written for an empty
  // list.
  if (!rules.likedDigits.empty()) lines.push_back(DigitLine("喜欢", rules.likedDigits, rules.likedPoints));
  if (!rules.dislikedDigits.empty()) lines.push_back(DigitLine("不喜欢", rules.dislikedDigits, rules.dislikedPoints));
  return lines;
}

std::string ScoreRulesText(const ScoreRules& rules) {
  std::string text;
  for (const std::string& line : ScoreRulesLines(rules)) text += line + "\n";
  return text;
}

std::string ScoreRuleRefusalText(std::string_view line) {
  return Gbk("评分规则“") + std::string(line) +
         Gbk("”无法识别。每行一条规则：号型 分数（如 AABB 30，号型的写法与“号型：”相同），"
             "或 喜欢 数字 分数（如 喜欢 8,6,9 5，每出现一次加分），"
             "或 不喜欢 数字 分数（如 不喜欢 4 10，每出现一次减分）；分数为整数，最多 9999。");
}

// Under the default rules the digits 88866 match AAA (40), AABB (30) and AA$ (10); three 8s and
// two 6s add 15 and 10, which makes 105.
int PlateScore(std::string_view plate, const ScoreRules& rules) {
  const Digits digits = DigitsOf(plate);
  const std::string_view view = digits.View();
  int score = 0;
  for (const ScoreRule& rule : rules.rules)
    if (MatchesShape(view, rule.shape)) score += rule.points;
  // With both at zero the digit lists cannot change the score, so the counting is skipped.
  if (rules.likedPoints == 0 && rules.dislikedPoints == 0) return score;
  std::array<int, 10> counts{};
  // The view holds nothing but 0 to 9, which keeps the index within the array. The digit lists
  // below must keep to that as well, as ReadDigitList makes sure.
  for (char d : view) ++counts[static_cast<std::size_t>(d - '0')];
  for (char d : rules.likedDigits) score += rules.likedPoints * counts[static_cast<std::size_t>(d - '0')];
  for (char d : rules.dislikedDigits) score -= rules.dislikedPoints * counts[static_cast<std::size_t>(d - '0')];
  return score;
}

// Lists what PlateScore adds, in the same order. For 88866 under the defaults: AAA +40，AABB
// +30，AA$ +10，8×3 +15，6×2 +10. When nothing applies the text is empty.
std::string PlateScoreReasonUtf8(std::string_view plate, const ScoreRules& rules) {
  const Digits digits = DigitsOf(plate);
  const std::string_view view = digits.View();
  std::vector<std::string> parts;
  for (const ScoreRule& rule : rules.rules)
    if (MatchesShape(view, rule.shape)) parts.push_back(GbkToUtf8(rule.token) + " " + SignedPointsUtf8(rule.points));
  auto addDigits = [&parts, view](const std::string& list, int pointsEach) {
    for (char d : list) {
      const auto count = static_cast<int>(std::count(view.begin(), view.end(), d));
      // Digits that add nothing are left out, whereas a matching shape worth 0 points is still
      // listed, as +0.
      if (count > 0 && pointsEach != 0)
        parts.push_back(std::string(1, d) + "×" + std::to_string(count) + " " + SignedPointsUtf8(pointsEach * count));
    }
  };
  addDigits(rules.likedDigits, rules.likedPoints);
  // Negated because disliked points are stored as a positive number: two 4s at 10 points show as
  // −20.
  addDigits(rules.dislikedDigits, -rules.dislikedPoints);
  std::string reason;
  for (const std::string& part : parts) reason += (reason.empty() ? "" : "，") + part;
  return reason;
}

}  // namespace vk
