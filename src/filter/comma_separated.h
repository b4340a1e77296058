#pragma once
// The filter's boxes hold lists separated by commas, typed on either keyboard.

#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The pieces of a GBK text between commas: "," or a Chinese keyboard's
// full-width "，". Empty pieces between two commas stay, one empty piece after
// a final comma goes, an empty text gives none. Not trimmed.
std::vector<std::string> SplitAtCommas(std::string_view text);

}  // namespace vk
