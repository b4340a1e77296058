/*
 * Reads shape tokens into small fixed-size records and tests digit strings against them.
 * ReadShapeList splits the text and tries each token as a run, then as a word; the matching
 * functions later work from the record alone, without the token's text. A word is tried at each
 * start its marks allow, while a run is found in one pass over the digits.
 */
#include "filter/number_shapes.h"

#include "filter/comma_separated.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

constexpr std::size_t kShortestWord = 2;
constexpr int kShortestRun = 3;
constexpr int kLongestRun = static_cast<int>(kLongestShape);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char UpperLetter(char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; }

// "+N" or "-N": N written plainly (no leading zero), 3 to 10.
bool ReadRun(std::string_view token, NumberShape& shape) {
  if (token.size() < 2 || (token[0] != '+' && token[0] != '-')) return false;
  const std::string_view number = token.substr(1);
  // Two characters are enough for 10, and number[0] exists because the token has at least two. The
  // zero check refuses +03.
  if (number.size() > 2 || number[0] == '0') return false;
  int n = 0;
  for (char c : number) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  if (n < kShortestRun || n > kLongestRun) return false;
  shape = {};
  shape.kind = token[0] == '+' ? NumberShape::Kind::Rising : NumberShape::Kind::Falling;
  shape.length = static_cast<std::uint8_t>(n);
  return true;
}

// An optional "^", 2 to 10 letters and digits, an optional "$".
bool ReadWord(std::string_view token, NumberShape& shape) {
  shape = {};
  // The marks come off before the length is checked, so ^88$ is a word of 2, while ^A has just 1
  // place and is refused.
  shape.atStart = token.starts_with('^');
  if (shape.atStart) token.remove_prefix(1);
  shape.atEnd = token.ends_with('$');
  if (shape.atEnd) token.remove_suffix(1);
  if (token.size() < kShortestWord || token.size() > kLongestShape) return false;
  std::array<char, kLongestShape> letters{};
  std::size_t letterCount = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (IsDigit(c)) {
      shape.places[i] = static_cast<std::uint8_t>(c - '0');
      continue;
    }
    if (!IsLetter(c)) return false;
    std::size_t k = 0;
    while (k < letterCount && letters[k] != UpperLetter(c)) ++k;
    if (k == letterCount) letters[letterCount++] = UpperLetter(c);
    // AABB becomes 10, 10, 11, 11 and A8a becomes 10, 8, 10. Which letter was typed no longer
    // matters, just which places share one.
    shape.places[i] = static_cast<std::uint8_t>(NumberShape::kFirstLetter + k);
  }
  shape.length = static_cast<std::uint8_t>(token.size());
  return true;
}

// Whether the word fits the shape.length digits from at: digit places equal,
// each letter one digit throughout, no digit taken by two letters.
bool WordFitsAt(const char* at, const NumberShape& shape) {
  // The digit each letter is bound to in this attempt, -1 while it has none. Bindings start afresh
  // at each position.
  std::array<std::int8_t, kLongestShape> letterDigit;
  letterDigit.fill(-1);
  unsigned takenDigits = 0;  // bit d: some letter stands for d
  for (std::size_t i = 0; i < shape.length; ++i) {
    if (!IsDigit(at[i])) return false;
    const int digit = at[i] - '0';
    const int place = shape.places[i];
    if (place < NumberShape::kFirstLetter) {
      if (place != digit) return false;
      continue;
    }
    std::int8_t& bound = letterDigit[place - NumberShape::kFirstLetter];
    if (bound == digit) continue;
    // Fails when the letter already has another digit, or when another letter has this one. AABB
    // fits 1122, but on 1111 B finds 1 taken by A. Digits written in the word are not marked as
    // taken, so A8 fits 88.
    if (bound >= 0 || (takenDigits & (1u << digit)) != 0) return false;
    bound = static_cast<std::int8_t>(digit);
    takenDigits |= 1u << digit;
  }
  return true;
}

bool MatchesWord(std::string_view digits, const NumberShape& shape) {
  if (shape.length > digits.size()) return false;
  // The length check above keeps this unsigned subtraction from wrapping.
  const std::size_t lastStart = digits.size() - shape.length;
  const std::size_t from = shape.atEnd ? lastStart : 0;
  const std::size_t to = shape.atStart ? 0 : lastStart;
  // With both marks, from is lastStart and to is 0, so the loop runs only when the word is as long
  // as the digits. For AA$ on 5 digits, just start 3 is tried.
  for (std::size_t start = from; start <= to; ++start)
    if (WordFitsAt(digits.data() + start, shape)) return true;
  return false;
}

bool MatchesRun(std::string_view digits, const NumberShape& shape) {
  const int step = shape.kind == NumberShape::Kind::Rising ? 1 : -1;
  int run = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (!IsDigit(digits[i])) {
      run = 0;
      continue;
    }
    // run > 0 means that the previous character exists and is a digit. For +3 on 5123 the run goes
    // 1, 1, 2, 3 and matches at the last digit.
    run = run > 0 && digits[i] - digits[i - 1] == step ? run + 1 : 1;
    // Reaching the length is enough, so a longer run counts as well: +3 also matches 1234.
    if (run >= shape.length) return true;
  }
  return false;
}

}  // namespace

ShapeList ReadShapeList(std::string_view text) {
  ShapeList list;
  for (const std::string& piece : SplitAtCommas(text)) {
    std::string token = TrimText(piece);
    if (token.empty()) continue;
    NumberShape shape;
    // No token can be both: a run starts with + or -, which a word does not accept. A refusal
    // drops the shapes read so far.
    if (!ReadRun(token, shape) && !ReadWord(token, shape)) return {{}, std::move(token)};
    list.shapes.push_back(shape);
  }
  return list;
}

bool MatchesShape(std::string_view digits, const NumberShape& shape) {
  return shape.kind == NumberShape::Kind::Word ? MatchesWord(digits, shape) : MatchesRun(digits, shape);
}

bool MatchesAnyShape(std::string_view digits, const std::vector<NumberShape>& shapes) {
  // No shapes means no restriction, so an empty filter box lets each candidate through.
  if (shapes.empty()) return true;
  for (const NumberShape& shape : shapes)
    if (MatchesShape(digits, shape)) return true;
  return false;
}

std::string ShapeRefusalText(std::string_view token) {
  return Gbk("号型“") + std::string(token) +
         Gbk("”无法识别，未筛选。号型写作 2 到 10 个字母或数字（字母代表数字，相同字母为相同数字，"
             "不同字母为不同数字），可以 ^ 开头、$ 结尾，如 AABB、^A0、88$；或写作 +3 到 +10（顺子）、"
             "-3 到 -10（倒顺）。");
}

}  // namespace vk
