#pragma once
// Number shapes (号型): what people look for in a plate's digits beyond a
// plain substring, such as AABB, ABAB, a triple, a run like 123 or a tail of
// 88. A shape list is read once per filter run and then tested against each
// of up to millions of candidates, so a test allocates nothing.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The most digits a shape spans.
inline constexpr std::size_t kLongestShape = 10;

// One token of a shape list.
//  - A word of 2 to 10 letters (a variable digit, upper and lower case alike)
//    and digits (themselves), perhaps after "^" (the match starts at the first
//    digit) and/or before "$" (it ends at the last digit). It matches a run of
//    consecutive digits of its length where every digit character is that
//    digit, equal letters are equal digits and different letters different
//    digits; a letter may equal one of the word's digit characters.
//  - "+N" / "-N", N from 3 to 10: N consecutive digits, each one greater
//    (smaller) than the one before; 9 is not followed by 0.
struct NumberShape {
  enum class Kind : std::uint8_t { Word, Rising, Falling };
  Kind kind = Kind::Word;
  std::uint8_t length = 0;  // digits the shape spans
  bool atStart = false;     // "^"
  bool atEnd = false;       // "$"
  // A word's places: 0-9 is that digit, kFirstLetter + k the word's k-th
  // distinct letter (counted in order of first appearance).
  static constexpr std::uint8_t kFirstLetter = 10;
  std::array<std::uint8_t, kLongestShape> places{};
};

// A shape list read from its text. A list holding a token that is no shape
// is refused whole: no shapes, and the first such token (GBK, trimmed) named.
struct ShapeList {
  std::vector<NumberShape> shapes;
  std::string refusedToken;
};

// The text (GBK) is split at "," and at the full-width "，"; spaces around a
// token go; empty tokens are ignored, so an empty or blank text gives no shape.
ShapeList ReadShapeList(std::string_view text);

// Whether digits (the candidate's digit text) hold the shape. Only the
// characters 0-9 can fit a shape's places.
bool MatchesShape(std::string_view digits, const NumberShape& shape);

// True when there is no shape at all, or when digits hold one of them.
bool MatchesAnyShape(std::string_view digits, const std::vector<NumberShape>& shapes);

// What the window and the command line say about a refused token (GBK): the
// token and the forms a shape may take.
std::string ShapeRefusalText(std::string_view token);

}  // namespace vk
