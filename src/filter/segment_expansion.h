#pragma once
// One released segment to its candidate plate numbers, filtered by the digit
// patterns of "包含" and "不包含" and the shapes of "号型".

#include <string>
#include <string_view>
#include <vector>

#include "filter/number_shapes.h"

namespace vk {

// The texts of 编辑框1 and 编辑框2 split at "," or at a Chinese keyboard's
// full-width "，": empty pieces between two commas stay (an empty pattern
// occurs in every candidate), one empty piece after a final comma goes, an
// empty text gives no pattern. Not trimmed. The shapes come from their own box
// (ReadShapeList); ReadDigitPatterns leaves them empty.
struct DigitPatterns {
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  std::vector<NumberShape> shapes;  // none: the shapes keep every candidate
};
DigitPatterns ReadDigitPatterns(std::string_view includeText, std::string_view excludeText);

// The non-empty patterns, include then exclude, that hold no digit: they are
// matched against a plate's digits only, so they never match, most likely a
// slip of the keyboard worth a word.
std::vector<std::string> PatternsWithoutDigits(const DigitPatterns& patterns);

// True when no exclude pattern occurs in digits, unless there is no include
// pattern at all an include pattern does, and unless there is no shape at all
// the digits match one of the shapes.
bool PassesPatterns(std::string_view digits, const DigitPatterns& patterns);

// The candidates of one segment, as plate numbers without the province
// character, in counting order. The template is the segment text before its
// first " ~", character by character; it needs 6 characters or more. Its digit
// characters, read together, are the start value; a start of 0 or 1 counts
// from 0 instead. Exactly 100 passes count up from there; each count, written
// with as many digits as the template has, is put into the digit places when
// it passes the patterns.
//
// A count that needs more digits than the template has places would have its
// tail cut off when placed, making a plate other than the one tested, so such
// counts are left out (and with them every template of fewer than 3 digit
// places, since every count is written with at least 3 digits, and every
// template without any).
std::vector<std::string> ExpandSegment(std::string_view segmentText, const DigitPatterns& patterns);

// A segment's template as ExpandSegment reads it: its characters and where its
// digits stand. No characters at all when the segment can give no candidate,
// whatever the patterns (too short, or fewer than 3 digit places).
struct SegmentTemplate {
  std::vector<std::string> characters;
  std::vector<std::size_t> digitPlaces;
  std::string digits;  // the digit characters read together
};
SegmentTemplate ReadSegmentTemplate(std::string_view segmentText);
bool IsExpandableSegment(std::string_view segmentText);

}  // namespace vk
