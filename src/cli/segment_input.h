#pragma once
// The segment lines velkarin-cli reads: segment text, a tab, the release date
// (a line without a tab is a segment with an empty date), UTF-8 or GBK (as
// ForEachFileLine reads a file). Every segment is taken as ticked.

#include <cstddef>
#include <string_view>
#include <vector>

#include "lists/list_row.h"

namespace vk::cli {

struct SegmentInput {
  std::vector<ListRow> rows;
  std::size_t badLines = 0;  // not text in the file's encoding: left out
};

SegmentInput SegmentRowsFromText(std::string_view fileBytes);

}  // namespace vk::cli
