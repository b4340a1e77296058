#include "filter/segment_expansion.h"

#include "filter/comma_separated.h"
#include "text/text_routines.h"

namespace vk {

namespace {

constexpr int kPasses = 100;
constexpr std::size_t kMinTemplateCharacters = 6;
// Every count is written with at least this many digits.
constexpr std::size_t kMinCountDigits = 3;

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool OccursIn(std::string_view digits, const std::string& pattern) { return FindText(digits, pattern) > 0; }

// True without include patterns.
bool HoldsAnInclude(std::string_view digits, const std::vector<std::string>& include) {
  if (include.empty()) return true;
  for (const std::string& pattern : include) {
    if (OccursIn(digits, pattern)) return true;
  }
  return false;
}

// Adds one to a decimal count of fixed width; false when the result no longer
// fits that width.
bool Increment(std::string& count) {
  for (auto it = count.rbegin(); it != count.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return true;
    }
    *it = '0';
  }
  return false;
}

// The value the count starts from, written with digits.size() digits. A
// start of 1 begins at 0 like a start of 0: the count is set one below the
// start and then stays put on its first pass when that is zero.
std::string FirstCount(const std::string& digits) {
  const std::size_t significant = digits.find_first_not_of('0');
  const bool zeroOrOne = significant == std::string::npos || digits.compare(significant, std::string::npos, "1") == 0;
  return zeroOrOne ? std::string(digits.size(), '0') : digits;
}

}  // namespace

DigitPatterns ReadDigitPatterns(std::string_view includeText, std::string_view excludeText) {
  DigitPatterns patterns;
  patterns.include = SplitAtCommas(includeText);
  patterns.exclude = SplitAtCommas(excludeText);
  return patterns;
}

std::vector<std::string> PatternsWithoutDigits(const DigitPatterns& patterns) {
  std::vector<std::string> found;
  for (const std::vector<std::string>* list : {&patterns.include, &patterns.exclude})
    for (const std::string& pattern : *list)
      if (!pattern.empty() && pattern.find_first_of("0123456789") == std::string::npos) found.push_back(pattern);
  return found;
}

bool PassesPatterns(std::string_view digits, const DigitPatterns& patterns) {
  for (const std::string& pattern : patterns.exclude) {
    if (OccursIn(digits, pattern)) return false;
  }
  return HoldsAnInclude(digits, patterns.include) && MatchesAnyShape(digits, patterns.shapes);
}

SegmentTemplate ReadSegmentTemplate(std::string_view segmentText) {
  SegmentTemplate t;
  t.characters = SplitCharacters(TextBefore(segmentText, " ~"));
  if (t.characters.size() < kMinTemplateCharacters) return {};
  for (std::size_t i = 0; i < t.characters.size(); ++i) {
    if (!IsAllDigits(t.characters[i])) continue;
    t.digitPlaces.push_back(i);
    t.digits += t.characters[i];
  }
  if (t.digits.size() < kMinCountDigits) return {};
  return t;
}

bool IsExpandableSegment(std::string_view segmentText) { return !ReadSegmentTemplate(segmentText).characters.empty(); }

std::vector<std::string> ExpandSegment(std::string_view segmentText, const DigitPatterns& patterns) {
  const SegmentTemplate t = ReadSegmentTemplate(segmentText);
  if (t.characters.empty()) return {};

  // The template written out once, with where each digit place falls in its
  // bytes; every candidate is that text with the count's digits put in.
  std::string plate;
  std::vector<std::size_t> digitBytes;
  for (std::size_t i = 0, place = 0; i < t.characters.size(); ++i) {
    if (place < t.digitPlaces.size() && t.digitPlaces[place] == i) {
      digitBytes.push_back(plate.size());
      ++place;
    }
    plate += t.characters[i];
  }
  std::vector<std::string> plates;
  plates.reserve(kPasses);
  std::string count = FirstCount(t.digits);
  for (int pass = 0; pass < kPasses; ++pass) {
    if (pass > 0 && !Increment(count)) break;  // every further count is too long as well
    if (!PassesPatterns(count, patterns)) continue;
    for (std::size_t place = 0; place < digitBytes.size(); ++place) plate[digitBytes[place]] = count[place];
    plates.push_back(plate);
  }
  return plates;
}

}  // namespace vk
