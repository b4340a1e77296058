#pragma once
// Reading the text files a user hands the program (plate lists, segment lists):
// written by this program or the old one (GBK, "\r\n") or by today's editors
// (UTF-8, maybe with a byte-order mark, "\n").

#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The file's text as GBK: UTF-8 when it starts with the UTF-8 byte-order mark
// (dropped) or is valid UTF-8 holding at least one character of three or more
// bytes (every Chinese character is one); GBK otherwise. Plain ASCII reads the
// same either way.
std::string TextFileToGbk(std::string_view bytes);

// False for what cannot be a text a user wrote: bytes holding a NUL, or bytes
// of which no more than half read as text in UTF-8 or in GBK (printable ASCII,
// tab and line ends, or a whole multi-byte character). Empty is text.
bool LooksLikeText(std::string_view bytes);

// The lines of a text: split at "\n", each line without a "\r" before it, so
// "\r\n" and "\n" both end a line. An empty piece after the final line end is
// dropped; empty lines in between stay.
std::vector<std::string> SplitFileLines(std::string_view text);

}  // namespace vk
