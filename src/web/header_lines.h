// Header texts: lines joined by "\r\n" ("Name: value"), as callers of
// SendHttpRequest write them and as they go out.
#pragma once

#include <string_view>
#include <vector>

namespace vk {

// The lines of a header text, split at every "\r\n". The line ends are found
// byte by byte, not character by character: neither CR nor LF is ever part of
// a GBK character, even right after a byte that would begin one
// ("X-Name: caf\xE9\r\nAccept: */*" is two lines).
std::vector<std::string_view> HeaderLines(std::string_view text);

// True when a line of the text begins with name and a colon: "Accept" is
// found in "Accept: */*" and "Accept:", but not in "X-Accept: 1" nor in
// "X-Note: Accept: 1". ignoreCase folds ASCII letters.
bool HasHeaderLine(std::string_view text, std::string_view name, bool ignoreCase = false);

}  // namespace vk
