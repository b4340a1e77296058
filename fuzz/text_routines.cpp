// The text routines (src/text/text_routines) that every reader of outside
// text goes through: search, split, trim, integer reading, replace, cut.
//
// Input: a text, a tab, a mark, a tab, a replacement (its length also gives
// the start position of the searches).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text/text_routines.h"

namespace {

bool IsSubstring(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// SplitText and SplitBytes: both follow the same piece rules.
void CheckSplit(const std::vector<std::string>& pieces, std::string_view text, std::string_view separator) {
  if (text.empty()) {
    FUZZ_CHECK(pieces.empty());
    return;
  }
  // The pieces and separators rebuild the text, but for one final separator.
  const std::string joined = vk::JoinText(pieces, separator);
  FUZZ_CHECK(joined == text || joined + std::string(separator) == text);
  std::size_t total = 0;
  for (const std::string& piece : pieces) total += piece.size();
  FUZZ_CHECK(total <= text.size());
}

void CheckTrim(std::string_view text) {
  const std::string trimmed = vk::TrimText(text);
  FUZZ_CHECK(IsSubstring(text, trimmed));
  FUZZ_CHECK(vk::TrimText(trimmed) == trimmed);
  FUZZ_CHECK(!trimmed.starts_with(' ') && !trimmed.starts_with("\xA1\xA1"));
}

void CheckInteger(std::string_view text) {
  const int value = vk::TextToInt(text);
  FUZZ_CHECK(vk::TextToInt(vk::IntToText(value)) == value);
  // A plain decimal that fits reads as itself.
  int expected = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  if (error == std::errc() && end != text.data()) FUZZ_CHECK(value == expected);
}

void CheckFind(std::string_view text, std::string_view mark, int start, bool ignoreCase) {
  const int found = vk::FindText(text, mark, start, ignoreCase);
  if (found < 0) {
    FUZZ_CHECK(found == -1);
    // Only character starts are tried, but the first byte is always one.
    if (start <= 1) FUZZ_CHECK(!text.starts_with(mark) || text.empty());
    return;
  }
  FUZZ_CHECK(found >= start && static_cast<std::size_t>(found) - 1 + mark.size() <= text.size());
  const std::string_view at = text.substr(static_cast<std::size_t>(found) - 1, mark.size());
  // Ignoring case folds only one-byte characters, so both fold alike.
  FUZZ_CHECK(ignoreCase ? vk::LowerAsciiGbk(at) == vk::LowerAsciiGbk(mark) : at == mark);
}

void CheckReplace(std::string_view text, std::string_view mark, std::string_view replacement, bool ignoreCase) {
  if (!ignoreCase) FUZZ_CHECK(vk::ReplaceText(text, mark, mark) == text);
  if (mark.empty()) {
    FUZZ_CHECK(vk::ReplaceText(text, mark, replacement, ignoreCase) == text);
    return;
  }
  // Every occurrence that goes changes the length by the same amount.
  const std::string removed = vk::ReplaceText(text, mark, "", ignoreCase);
  FUZZ_CHECK(removed.size() <= text.size() && (text.size() - removed.size()) % mark.size() == 0);
  const std::size_t occurrences = (text.size() - removed.size()) / mark.size();
  const std::string replaced = vk::ReplaceText(text, mark, replacement, ignoreCase);
  FUZZ_CHECK(replaced.size() == removed.size() + occurrences * replacement.size());
}

void CheckCuts(std::string_view text, std::string_view mark, std::string_view endMark, int start) {
  const std::string between = vk::TextBetween(text, mark, endMark, start);
  FUZZ_CHECK(IsSubstring(text, between));
  const std::string before = vk::TextBefore(text, mark, start);
  FUZZ_CHECK(text.starts_with(before));
  if (vk::FindText(text, mark, start) > 0)
    FUZZ_CHECK(text.substr(before.size()).starts_with(mark));
  const std::string after = vk::TextAfterLast(text, mark);
  FUZZ_CHECK(text.ends_with(after));
  if (!after.empty()) FUZZ_CHECK(text.substr(0, text.size() - after.size()).ends_with(mark));
}

void CheckCharacters(std::string_view text) {
  const std::vector<std::string> characters = vk::SplitCharacters(text);
  FUZZ_CHECK(vk::JoinText(characters, "") == text);
  for (const std::string& character : characters) FUZZ_CHECK(character.size() == 1 || character.size() == 2);
  const std::string lower = vk::LowerAsciiGbk(text);
  FUZZ_CHECK(lower.size() == text.size() && vk::LowerAsciiGbk(lower) == lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 3);
  const std::string_view text = parts[0], mark = parts[1], replacement = parts[2];
  const int start = static_cast<int>(replacement.size()) - 2;
  CheckSplit(vk::SplitText(text, mark), text, mark);
  CheckSplit(vk::SplitBytes(text, mark), text, mark);
  CheckTrim(text);
  CheckInteger(text);
  for (bool ignoreCase : {false, true}) {
    CheckFind(text, mark, start, ignoreCase);
    CheckReplace(text, mark, replacement, ignoreCase);
  }
  CheckCuts(text, mark, replacement, start);
  CheckCharacters(text);
  return 0;
}
