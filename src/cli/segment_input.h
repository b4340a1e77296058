#pragma once
// The segment lines velkarin-cli reads: segment text, a tab, the release date
// (a line without a tab is a segment with an empty date), UTF-8 or GBK. Every
// segment is taken as ticked.

#include <string_view>
#include <vector>

#include "lists/list_row.h"

namespace vk::cli {

std::vector<ListRow> SegmentRowsFromText(std::string_view fileBytes);

}  // namespace vk::cli
