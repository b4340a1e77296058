// Segment expansion and the digit patterns (src/filter/segment_expansion):
// the portal's segment texts and the user's "包含" / "不包含" patterns.
//
// Input: a segment text, a tab, the include patterns, a tab, the exclude patterns.
//
// Everything expected is worked out here from the texts alone (the target's own
// small readers), never with the routines under test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filter/segment_expansion.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMostCandidates = 100;
constexpr std::size_t kFewestCharacters = 6;
constexpr std::size_t kFewestDigitPlaces = 3;
constexpr std::string_view kFullWidthComma = "\xA3\xAC";

// The length of the GBK character at i: a byte of 0x81 or more starts a
// two-byte character (a lone final byte is one), and "\r\n" counts as one
// character as everywhere in the program's texts.
std::size_t CharacterAt(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return 1;
  const auto byte = static_cast<unsigned char>(text[i]);
  return byte >= 0x81 || (text[i] == '\r' && text[i + 1] == '\n') ? 2 : 1;
}

// The pattern texts as the user's edit boxes give them: pieces between "," and
// the full-width "，" (whole characters only: a stray lead byte takes the ","
// after it), empty ones included, but for one empty piece after a final comma;
// nothing for "".
std::vector<std::string> CommaPieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view character = text.substr(i, CharacterAt(text, i));
    i += character.size();
    if (character == "," || character == kFullWidthComma) {
      pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += character;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// A segment's template as the portal writes it ("粤B12345 ~ 粤B12444"): the
// bytes before the first " ~" that starts at a character, where its digit
// characters stand (byte offsets) and how many characters it has. Expandable
// with 6 characters or more, 3 of them digits or more.
struct Template {
  bool expandable = false;
  std::string bytes;
  std::vector<std::size_t> digitOffsets;
  std::size_t characters = 0;
  std::vector<std::size_t> digitPlaces;  // which characters are digits
  std::string digits;                    // those digits read together
};

Template ReadTemplate(std::string_view segment) {
  Template t;
  for (std::size_t i = 0; i < segment.size(); i += CharacterAt(segment, i)) {
    if (segment.substr(i, 2) != " ~") continue;
    t.bytes = segment.substr(0, i);
    break;
  }
  for (std::size_t i = 0; i < t.bytes.size(); ++t.characters) {
    const std::size_t length = CharacterAt(t.bytes, i);
    if (length == 1 && t.bytes[i] >= '0' && t.bytes[i] <= '9') {
      t.digitOffsets.push_back(i);
      t.digitPlaces.push_back(t.characters);
      t.digits += t.bytes[i];
    }
    i += length;
  }
  t.expandable = t.characters >= kFewestCharacters && t.digits.size() >= kFewestDigitPlaces;
  return t;
}

// The decimal count one above, same width ("" past the last).
std::string Next(std::string count) {
  for (std::size_t i = count.size(); i-- > 0;) {
    if (count[i] != '9') {
      ++count[i];
      return count;
    }
    count[i] = '0';
  }
  return {};
}

// Where the counting starts: the template's digits, or all zeros when they read 0 or 1.
std::string FirstCount(const std::string& digits) {
  const bool zeroOrOne = digits.find_first_not_of('0') >= digits.size() - 1 && digits.back() <= '1';
  return zeroOrOne ? std::string(digits.size(), '0') : digits;
}

// Whether a candidate's digits pass: no exclude piece occurs in them and, when
// there are include pieces, one of them does (an empty piece occurs everywhere).
bool DigitsPass(const std::string& digits, const std::vector<std::string>& include,
                const std::vector<std::string>& exclude) {
  const auto occurs = [&digits](const std::string& piece) { return digits.find(piece) != std::string::npos; };
  return std::none_of(exclude.begin(), exclude.end(), occurs) &&
         (include.empty() || std::any_of(include.begin(), include.end(), occurs));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 3);
  const vk::DigitPatterns patterns = vk::ReadDigitPatterns(parts[1], parts[2]);
  const std::vector<std::string> include = CommaPieces(parts[1]), exclude = CommaPieces(parts[2]);
  FUZZ_CHECK(patterns.include == include && patterns.exclude == exclude && patterns.shapes.empty());

  const Template expected = ReadTemplate(parts[0]);
  const vk::SegmentTemplate t = vk::ReadSegmentTemplate(parts[0]);
  const std::vector<std::string> all = vk::ExpandSegment(parts[0], {});
  const std::vector<std::string> plates = vk::ExpandSegment(parts[0], patterns);
  FUZZ_CHECK(vk::IsExpandableSegment(parts[0]) == expected.expandable);
  if (!expected.expandable) {
    FUZZ_CHECK(t.characters.empty() && all.empty() && plates.empty());
    return 0;
  }
  FUZZ_CHECK(t.characters.size() == expected.characters && t.digitPlaces == expected.digitPlaces &&
             t.digits == expected.digits);

  // Without patterns: the template with the count in its digit places, counting
  // up one at a time from the start, 100 passes, ending early only when the
  // digits run out. With patterns: exactly those whose digits pass, in order.
  std::vector<std::string> candidates, passing;
  std::string count = FirstCount(expected.digits);
  for (std::size_t pass = 0; pass < kMostCandidates && !count.empty(); ++pass, count = Next(count)) {
    std::string plate = expected.bytes;
    for (std::size_t place = 0; place < count.size(); ++place) plate[expected.digitOffsets[place]] = count[place];
    candidates.push_back(plate);
    if (DigitsPass(count, include, exclude)) passing.push_back(plate);
  }
  FUZZ_CHECK(all == candidates);
  FUZZ_CHECK(plates == passing);
  return 0;
}
