// Number shapes (src/filter/number_shapes): the user's "号型" list, read once
// per filter run, and the test of a candidate's digits against it.
//
// Input: a shape list (GBK), a tab, a digit text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filter/number_shapes.h"
#include "fuzz_check.h"

namespace {

constexpr std::string_view kFullWidthComma = "\xA3\xAC";
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The tokens as the user meant them: pieces between "," and "，" (whole GBK
// characters only: a byte of 0x81 or more starts a two-byte character), with
// half- and full-width space characters taken off both ends, the empty ones
// dropped.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::vector<std::string_view>> pieces(1);  // each a list of characters
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
    const std::string_view character = text.substr(i, length);
    i += length;
    if (character == "," || character == kFullWidthComma) pieces.emplace_back();
    else pieces.back().push_back(character);
  }
  const auto isSpace = [](std::string_view c) { return c == " " || c == kFullWidthSpace; };
  std::vector<std::string> tokens;
  for (const std::vector<std::string_view>& piece : pieces) {
    std::size_t begin = 0, end = piece.size();
    while (begin < end && isSpace(piece[begin])) ++begin;
    while (end > begin && isSpace(piece[end - 1])) --end;
    std::string token;
    for (std::size_t i = begin; i < end; ++i) token += piece[i];
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

// "+N" / "-N" with N written 3 … 10: N, else 0.
int RunLength(std::string_view token) {
  if (token.size() < 2 || (token[0] != '+' && token[0] != '-')) return 0;
  const std::string_view n = token.substr(1);
  for (int length = 3; length <= 10; ++length)
    if (n == std::to_string(length)) return length;
  return 0;
}

// The word of a word token without its anchors; "" when the token is none.
std::string_view Word(std::string_view token, bool& atStart, bool& atEnd) {
  atStart = token.starts_with('^');
  if (atStart) token.remove_prefix(1);
  atEnd = token.ends_with('$');
  if (atEnd) token.remove_suffix(1);
  if (token.size() < 2 || token.size() > 10) return {};
  for (char c : token)
    if (!IsDigit(c) && !IsLetter(c)) return {};
  return token;
}

// The word fits the window, checked place by place and pair by pair.
bool WordFits(std::string_view word, std::string_view window) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!IsDigit(window[i])) return false;
    if (IsDigit(word[i]) && word[i] != window[i]) return false;
    for (std::size_t j = 0; j < word.size(); ++j) {
      if (!IsLetter(word[i]) || !IsLetter(word[j])) continue;
      if ((Upper(word[i]) == Upper(word[j])) != (window[i] == window[j])) return false;
    }
  }
  return true;
}

bool TokenMatches(std::string_view token, std::string_view digits) {
  if (const int length = RunLength(token)) {
    const int step = token[0] == '+' ? 1 : -1;
    for (std::size_t start = 0; start + length <= digits.size(); ++start) {
      bool run = IsDigit(digits[start]);
      for (int k = 1; run && k < length; ++k) run = IsDigit(digits[start + k]) && digits[start + k] == digits[start] + step * k;
      if (run) return true;
    }
    return false;
  }
  bool atStart = false, atEnd = false;
  const std::string_view word = Word(token, atStart, atEnd);
  for (std::size_t start = 0; start + word.size() <= digits.size(); ++start) {
    if (atStart && start != 0) continue;
    if (atEnd && start + word.size() != digits.size()) continue;
    if (WordFits(word, digits.substr(start, word.size()))) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 2);
  const std::string_view digits = parts[1];
  const vk::ShapeList list = vk::ReadShapeList(parts[0]);
  const std::vector<std::string> tokens = Tokens(parts[0]);

  // Refused exactly when a token is neither a run nor a word, naming the first such.
  std::string firstRefused;
  for (const std::string& token : tokens) {
    bool atStart = false, atEnd = false;
    if (RunLength(token) == 0 && Word(token, atStart, atEnd).empty()) {
      firstRefused = token;
      break;
    }
  }
  FUZZ_CHECK(list.refusedToken == firstRefused);
  if (!firstRefused.empty()) {
    FUZZ_CHECK(list.shapes.empty());
    return 0;
  }

  // One shape per token, in order, each matching as worked out from its text.
  FUZZ_CHECK(list.shapes.size() == tokens.size());
  bool any = tokens.empty();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const vk::NumberShape& shape = list.shapes[i];
    FUZZ_CHECK(shape.length >= 2 && shape.length <= vk::kLongestShape);
    const bool matches = TokenMatches(tokens[i], digits);
    FUZZ_CHECK(vk::MatchesShape(digits, shape) == matches);
    any = any || matches;
  }
  FUZZ_CHECK(vk::MatchesAnyShape(digits, list.shapes) == any);
  return 0;
}
