#pragma once
// The shapes offered beside "号型：" for a user to pick instead of typing.

#include <string>
#include <string_view>

namespace vk {

struct ShapePreset {
  const char* captionUtf8;  // what the drop-down shows
  const char* token;        // what picking it adds to the box
};

inline constexpr ShapePreset kShapePresets[] = {
    {"豹子 (AAA)", "AAA"},     {"四连 (AAAA)", "AAAA"}, {"AABB", "AABB"},       {"ABAB", "ABAB"},
    {"ABBA", "ABBA"},          {"AABBCC", "AABBCC"},    {"顺子 (+3)", "+3"},    {"四顺 (+4)", "+4"},
    {"倒顺 (-3)", "-3"},       {"尾号88 (88$)", "88$"}, {"尾号AA (AA$)", "AA$"},
};

// The box's text (GBK) with token added as its last token: after a ","
// unless the text is blank or already ends in a comma; spaces around it go.
std::string AddShapeToken(std::string_view boxText, std::string_view token);

}  // namespace vk
