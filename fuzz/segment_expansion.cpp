// Segment expansion and the digit patterns (src/filter/segment_expansion):
// the portal's segment texts and the user's "包含" / "不包含" patterns.
//
// Input: a segment text, a tab, the include patterns, a tab, the exclude patterns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/segment_expansion.h"
#include "fuzz_check.h"
#include "text/text_routines.h"

namespace {

constexpr std::size_t kMostCandidates = 100;

// The pattern texts as the user's edit boxes give them, GBK: a byte of 0x81
// or more starts a two-byte character, which never ends at a "," (a stray
// lead byte takes the "," after it). Pieces between commas, empty ones
// included, but for one empty piece after a final comma; nothing for "".
std::vector<std::string> CommaPieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ',') {
      pieces.push_back(std::move(piece));
      piece.clear();
    } else if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) {
      piece += text.substr(i++, 2);
    } else {
      piece += text[i];
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// Whether a candidate's digits pass, from the digits alone: no exclude piece
// occurs in them and, when there are include pieces, one of them does (an
// empty piece occurs everywhere).
bool DigitsPass(const std::string& digits, const std::vector<std::string>& include,
                const std::vector<std::string>& exclude) {
  const auto occurs = [&digits](const std::string& piece) { return digits.find(piece) != std::string::npos; };
  return std::none_of(exclude.begin(), exclude.end(), occurs) &&
         (include.empty() || std::any_of(include.begin(), include.end(), occurs));
}

// A plate's digits, read at the template's digit places, after checking that
// every other character is the template's own.
std::string PlateDigits(const std::string& plate, const vk::SegmentTemplate& t) {
  const std::vector<std::string> characters = vk::SplitCharacters(plate);
  FUZZ_CHECK(characters.size() == t.characters.size());
  std::string digits;
  for (std::size_t i = 0, place = 0; i < characters.size(); ++i) {
    if (place < t.digitPlaces.size() && t.digitPlaces[place] == i) {
      FUZZ_CHECK(characters[i].size() == 1 && characters[i][0] >= '0' && characters[i][0] <= '9');
      digits += characters[i];
      ++place;
    } else {
      FUZZ_CHECK(characters[i] == t.characters[i]);
    }
  }
  return digits;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 3);
  const std::string_view segment = parts[0];
  const vk::DigitPatterns patterns = vk::ReadDigitPatterns(parts[1], parts[2]);
  const std::vector<std::string> include = CommaPieces(parts[1]), exclude = CommaPieces(parts[2]);
  FUZZ_CHECK(patterns.include == include && patterns.exclude == exclude);

  const vk::SegmentTemplate t = vk::ReadSegmentTemplate(segment);
  const std::vector<std::string> all = vk::ExpandSegment(segment, {});
  const std::vector<std::string> plates = vk::ExpandSegment(segment, patterns);
  if (!vk::IsExpandableSegment(segment)) {
    FUZZ_CHECK(t.characters.empty() && all.empty() && plates.empty());
    return 0;
  }
  FUZZ_CHECK(t.characters.size() >= 6 && t.digits.size() >= 3 && t.digits.size() == t.digitPlaces.size());

  // Without patterns: counting up one at a time from the start (0 for a start
  // of 0 or 1), at most 100 passes, stopping early only when the digits run out.
  FUZZ_CHECK(!all.empty() && all.size() <= kMostCandidates);
  std::vector<std::string> counts;
  for (const std::string& plate : all) counts.push_back(PlateDigits(plate, t));
  const bool startsAtZero = vk::TextToInt(t.digits) <= 1;
  FUZZ_CHECK(counts.front() == (startsAtZero ? std::string(t.digits.size(), '0') : t.digits));
  for (std::size_t i = 1; i < counts.size(); ++i) FUZZ_CHECK(counts[i] == Next(counts[i - 1]));
  if (all.size() < kMostCandidates) FUZZ_CHECK(counts.back() == std::string(t.digits.size(), '9'));

  // With patterns: exactly those candidates whose digits pass them, in order.
  std::vector<std::string> passing;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (DigitsPass(counts[i], include, exclude)) passing.push_back(all[i]);
  }
  FUZZ_CHECK(plates == passing);
  return 0;
}
