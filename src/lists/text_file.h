#pragma once
// Reading the text files a user hands the program (plate lists, segment lists):
// written by this program or the old one (GBK, "\r\n") or by today's editors
// (UTF-8, maybe with a byte-order mark, "\n").

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Hands take the lines of a text file as GBK, in file order, each without
// its line end: every "\n" byte ends a line (a "\r" before it goes too), and
// an empty piece after the last line end is dropped; empty lines in between
// are handed on.
//
// The file has one encoding, chosen by its lines: UTF-8 when it starts with
// the UTF-8 byte-order mark (dropped), or when at least as many lines read
// as UTF-8 holding a character of three or more bytes (every Chinese
// character is one) as lines read only as GBK; GBK otherwise (plain ASCII
// reads the same either way). A line that is not text in that encoding (a
// character cut short, a stray byte) is not handed on but counted, so one
// bad line never changes how the others read. Returns that count.
std::size_t ForEachFileLine(std::string_view bytes, const std::function<void(std::string_view gbkLine)>& take);

// What such lines are called where they are counted (GBK), after their
// number: "行（编码无法识别）".
std::string BadLinesText();

// False for what cannot be a text a user wrote: bytes holding a NUL, or bytes
// of which no more than half read as text in UTF-8 or in GBK (printable ASCII,
// tab and line ends, or a whole multi-byte character). Empty is text.
bool LooksLikeText(std::string_view bytes);

}  // namespace vk
