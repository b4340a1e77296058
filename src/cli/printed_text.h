#pragma once
// Texts from files, the store and the network as velkarin-cli prints them:
// one field of one line, and nothing a terminal would take as a command.

#include <string>
#include <string_view>

namespace vk::cli {

// The GBK text as UTF-8 with its control characters written out: "\r",
// "\n", "\t", "\\" for a backslash (so the writing can be read back),
// "\xHH" for the other control characters and DEL (a terminal obeys escape
// sequences, so a plate, a note or a segment could otherwise move the
// cursor, retitle the window or hide lines). GBK holds no C1 characters.
// Everything else stays.
std::string PrintedText(std::string_view gbk);

}  // namespace vk::cli
