// Text routines over GBK (code page 936) byte strings.
//
// Every text handled here is a GBK byte string held in std::string. Lengths
// count bytes, positions are 1-based byte positions, and "not found" is -1.
// None of these routines throws; on bad input they return "", -1 or 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Position of the first occurrence of `mark` at or after `startPosition`,
// trying only positions where a character starts (a byte >= 0x81 begins a
// two-byte character), or -1. Values of `startPosition` below 1 count as 1.
// An empty mark is found at max(1, startPosition) when that lies within a
// non-empty text. `ignoreCase` folds ASCII letters that are characters of
// their own, never the trail byte of a double-byte character.
int FindText(std::string_view text, std::string_view mark, int startPosition = 1, bool ignoreCase = false);

// Pieces between occurrences of `separator`. Empty pieces count, except a
// single empty piece after a final separator; an empty text gives no pieces.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// SplitText's pieces, with the separator found at any byte rather than only
// where a character starts. For separators no GBK or UTF-8 character holds
// ("\n", ";"): a stray lead byte before one (a cut text, a text in another
// encoding) would otherwise take it into a character and join two pieces.
std::vector<std::string> SplitBytes(std::string_view text, std::string_view separator);

// The pieces with separator between each two.
std::string JoinText(const std::vector<std::string>& pieces, std::string_view separator);

// Removes half-width (" ") and full-width (GBK A1 A1) spaces at both ends.
std::string TrimText(std::string_view text);

// Leading white space, optional sign, then digits; clamps to the int range.
int TextToInt(std::string_view text);

// Plain decimal, "-" for negatives.
std::string IntToText(long long value);

// Replaces every non-overlapping occurrence, left to right.
std::string ReplaceText(std::string_view text, std::string_view mark, std::string_view replacement,
                        bool ignoreCase = false);

// The bytes between the first `startMark` (searched from `startPosition`) and
// the next `endMark` after it, or "" when either is missing. In both marks
// "#引号" stands for a double quote, so configuration can express one.
std::string TextBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                        int startPosition = 1, bool ignoreCase = false);

// The bytes before the first `mark` found from `startPosition`, or "".
std::string TextBefore(std::string_view text, std::string_view mark, int startPosition = 1,
                       bool ignoreCase = false);

// The bytes after the last `mark`, or "". With `lastPosition` > 0 only
// occurrences lying wholly within the first lastPosition - 1 bytes count.
std::string TextAfterLast(std::string_view text, std::string_view mark, int lastPosition = 0 /* 0 = the end */,
                          bool ignoreCase = false);

// One item per character: a GBK double-byte character and "\r\n" are one
// item each; bytes up to 0x80 and a lone final byte are one-byte items.
std::vector<std::string> SplitCharacters(std::string_view text);
// The longest start of text of at most maxBytes bytes that does not end in
// the middle of a GBK double-byte character.
std::string_view GbkPrefix(std::string_view text, std::size_t maxBytes);
// ASCII letters to lower case; the second byte of a GBK character is left alone.
std::string LowerAsciiGbk(std::string_view text);

}  // namespace vk
