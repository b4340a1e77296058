#pragma once
// The window's choices the store keeps between runs, by name.

#include <map>
#include <string>

namespace vk {

inline constexpr const char* kIncludeChoice = "include";  // 编辑框1 "包含：", UTF-8
inline constexpr const char* kExcludeChoice = "exclude";  // 编辑框2 "不包含："
inline constexpr const char* kShapesChoice = "shapes";    // 编辑框_号型 "号型："
inline constexpr const char* kRegionChoice = "region";    // 组合框1's index
inline constexpr const char* kLineChoice = "line";        // 组合框2's index
inline constexpr const char* kPageChoice = "page";        // 选择夹2's page in front
inline constexpr const char* kCheckOrderChoice = "checkOrder";  // 组合框_查询顺序's index
inline constexpr const char* kStopAfterChoice = "stopAfter";    // 编辑框_找到可用数 "找到N个可用后停止"

// The saved index under name when it names one of count items; otherwise fallback.
int SavedIndex(const std::map<std::string, std::string>& choices, const char* name, int count, int fallback);

}  // namespace vk
