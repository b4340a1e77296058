#pragma once
// The built-in region list: "北京-京A" … "新疆-新O", GBK.

#include <string>
#include <vector>

namespace vk {

extern const char kRegionTableBase64[];

// Decodes the built-in table into its 53 entries, in order.
std::vector<std::string> RegionEntries();

}  // namespace vk
