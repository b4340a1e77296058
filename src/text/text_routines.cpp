#include "text/text_routines.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace vk {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// A byte of 0x81 or more starts a two-byte GBK character. 0x80 is left as a
// one-byte character on purpose: code page 936 maps it alone to the euro sign,
// so treating it as a lead byte would swallow the byte after it.
constexpr unsigned char kFirstLeadByte = 0x81;

// GBK bytes of the full-width space "　".
constexpr unsigned char kFullWidthSpaceByte = 0xA1;

// "#引号" in GBK. Configured marks cannot easily contain a double quote, so
// they spell it with this word instead.
constexpr std::string_view kQuoteWord = "#\xD2\xFD\xBA\xC5";

unsigned char ByteAt(std::string_view text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

std::size_t CharacterLength(std::string_view text, std::size_t index) {
  return ByteAt(text, index) >= kFirstLeadByte ? 2 : 1;
}

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `index` is a character start of text. Ignoring case folds only one-byte
// characters: the trail byte of a double-byte character may lie in the ASCII
// letter range, and folding it would make two different Chinese characters
// equal. Walking the text's characters is enough: wherever the two match, the
// mark's characters start at the same places.
bool MatchesAt(std::string_view text, std::string_view mark, std::size_t index, bool ignoreCase) {
  if (!ignoreCase) {
    return text.compare(index, mark.size(), mark) == 0;
  }
  for (std::size_t k = 0; k < mark.size();) {
    const std::size_t at = index + k;
    if (CharacterLength(text, at) == 1) {
      if (FoldAscii(text[at]) != FoldAscii(mark[k])) {
        return false;
      }
      ++k;
      continue;
    }
    // A double-byte character (or the part of it the mark reaches) compares exactly.
    const std::size_t length = std::min<std::size_t>(2, mark.size() - k);
    if (text.compare(at, length, mark.substr(k, length)) != 0) {
      return false;
    }
    k += length;
  }
  return true;
}

// Walks character starts from `cursor` (which must itself be a character
// start) and returns the first one at or after `minIndex` where `mark` matches.
// Letting callers resume from a known character start keeps repeated searches
// (replace, split) linear instead of re-walking the text from byte 0 each time.
std::size_t FindFrom(std::string_view text, std::string_view mark, std::size_t cursor, std::size_t minIndex,
                     bool ignoreCase) {
  if (mark.size() > text.size()) {
    return kNotFound;
  }
  const std::size_t lastStart = text.size() - mark.size();
  for (std::size_t i = cursor; i <= lastStart; i += CharacterLength(text, i)) {
    if (i >= minIndex && MatchesAt(text, mark, i, ignoreCase)) {
      return i;
    }
  }
  return kNotFound;
}

int ToPosition(std::size_t index) {
  return index >= static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(index + 1);
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

int FindText(std::string_view text, std::string_view mark, int startPosition, bool ignoreCase) {
  const std::size_t start = startPosition < 1 ? 0 : static_cast<std::size_t>(startPosition) - 1;
  if (text.empty() || start >= text.size()) {
    return -1;
  }
  if (mark.empty()) {
    return ToPosition(start);
  }
  const std::size_t found = FindFrom(text, mark, 0, start, ignoreCase);
  return found == kNotFound ? -1 : ToPosition(found);
}

namespace {

// The pieces between the separators findNext(from) finds at or after from
// (kNotFound when there is none), by the rules of SplitText.
template <typename FindNext>
std::vector<std::string> SplitPieces(std::string_view text, std::string_view separator, FindNext findNext) {
  std::vector<std::string> items;
  if (text.empty()) {
    return items;
  }
  if (separator.empty()) {
    items.emplace_back(text);
    return items;
  }
  std::size_t pieceStart = 0;
  for (std::size_t found = findNext(pieceStart); found != kNotFound; found = findNext(pieceStart)) {
    items.emplace_back(text.substr(pieceStart, found - pieceStart));
    pieceStart = found + separator.size();
  }
  // The piece after the last separator counts only when it holds something,
  // so "8,68," gives two items, not three.
  if (pieceStart < text.size()) {
    items.emplace_back(text.substr(pieceStart));
  }
  return items;
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  // Each search resumes at the character start of the previous separator.
  std::size_t cursor = 0;
  return SplitPieces(text, separator, [&](std::size_t from) {
    const std::size_t found = FindFrom(text, separator, cursor, from, false);
    if (found != kNotFound) cursor = found;
    return found;
  });
}

std::vector<std::string> SplitBytes(std::string_view text, std::string_view separator) {
  return SplitPieces(text, separator, [&](std::size_t from) { return text.find(separator, from); });
}

std::string JoinText(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator;
    joined += pieces[i];
  }
  return joined;
}

std::string TrimText(std::string_view text) {
  const std::size_t size = text.size();
  auto isSpaceCharacter = [&](std::size_t index, std::size_t length) {
    if (length == 1) {
      return text[index] == ' ';
    }
    return ByteAt(text, index) == kFullWidthSpaceByte && ByteAt(text, index + 1) == kFullWidthSpaceByte;
  };

  std::size_t begin = 0;
  while (begin < size) {
    const std::size_t length = std::min(CharacterLength(text, begin), size - begin);
    if (!isSpaceCharacter(begin, length)) {
      break;
    }
    begin += length;
  }
  // The end is found by walking characters forward rather than peeking at the
  // last two bytes: "A1 A1" at the end may be the trail byte of one character
  // followed by a lone lead byte, which is not a full-width space.
  std::size_t end = begin;
  for (std::size_t i = begin; i < size;) {
    const std::size_t length = std::min(CharacterLength(text, i), size - i);
    const bool space = isSpaceCharacter(i, length);
    i += length;
    if (!space) {
      end = i;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

int TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Saturate just past the int range so long digit runs cannot overflow the
  // accumulator; the final clamp then picks INT_MAX or INT_MIN.
  constexpr long long kSaturation = static_cast<long long>(INT_MAX) + 1;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kSaturation);
  }
  if (negative) {
    value = -value;
  }
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string IntToText(long long value) {
  return std::to_string(value);
}

std::string ReplaceText(std::string_view text, std::string_view mark, std::string_view replacement,
                        bool ignoreCase) {
  if (mark.empty()) {
    return std::string(text);
  }
  std::string result;
  result.reserve(text.size());
  std::size_t copied = 0;
  std::size_t cursor = 0;
  for (;;) {
    const std::size_t found = FindFrom(text, mark, cursor, copied, ignoreCase);
    if (found == kNotFound) {
      break;
    }
    result.append(text.substr(copied, found - copied));
    result.append(replacement);
    copied = found + mark.size();
    cursor = found;
  }
  result.append(text.substr(copied));
  return result;
}

std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                        int startPosition, bool ignoreCase) {
  const std::string start = ReplaceText(startMark, kQuoteWord, "\"");
  const std::string end = ReplaceText(endMark, kQuoteWord, "\"");
  const int startFound = FindText(text, start, startPosition, ignoreCase);
  if (startFound < 0) {
    return {};
  }
  const std::size_t contentBegin = static_cast<std::size_t>(startFound) - 1 + start.size();
  if (contentBegin >= static_cast<std::size_t>(INT_MAX)) {
    return {};
  }
  const int endFound = FindText(text, end, static_cast<int>(contentBegin) + 1, ignoreCase);
  if (endFound < 0) {
    return {};
  }
  const std::size_t contentEnd = static_cast<std::size_t>(endFound) - 1;
  return std::string(text.substr(contentBegin, contentEnd - contentBegin));
}

std::string TextBefore(std::string_view text, std::string_view mark, int startPosition, bool ignoreCase) {
  const int found = FindText(text, mark, startPosition, ignoreCase);
  if (found < 0) {
    return {};
  }
  return std::string(text.substr(0, static_cast<std::size_t>(found) - 1));
}

std::string TextAfterLast(std::string_view text, std::string_view mark, int lastPosition, bool ignoreCase) {
  // An empty mark has no meaningful "last" occurrence; report it as missing.
  if (mark.empty()) {
    return {};
  }
  std::size_t limit = text.size();
  if (lastPosition > 0) {
    limit = std::min(limit, static_cast<std::size_t>(lastPosition) - 1);
  }
  if (mark.size() > limit) {
    return {};
  }
  const std::size_t lastStart = limit - mark.size();
  std::size_t last = kNotFound;
  for (std::size_t i = 0; i <= lastStart; i += CharacterLength(text, i)) {
    if (MatchesAt(text, mark, i, ignoreCase)) {
      last = i;
    }
  }
  if (last == kNotFound) {
    return {};
  }
  return std::string(text.substr(last + mark.size()));
}

std::vector<std::string> SplitCharacters(std::string_view text) {
  std::vector<std::string> items;
  items.reserve(text.size());
  const std::size_t size = text.size();
  for (std::size_t d = 0; d < size;) {
    const unsigned char byte = ByteAt(text, d);
    const bool last = d + 1 == size;
    const bool lineBreak = byte == '\r' && !last && text[d + 1] == '\n';
    const std::size_t length = (last || (byte <= 0x80 && !lineBreak)) ? 1 : 2;
    items.emplace_back(text.substr(d, length));
    d += length;
  }
  return items;
}

std::string_view GbkPrefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = 0;
  while (end < maxBytes) {
    const std::size_t length = ByteAt(text, end) > 0x80 ? 2 : 1;
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

std::string LowerAsciiGbk(std::string_view text) {
  std::string lower(text);
  for (std::size_t i = 0; i < lower.size(); i += CharacterLength(lower, i)) lower[i] = FoldAscii(lower[i]);
  return lower;
}

}  // namespace vk
