#pragma once
// The segments both list benchmarks filter: "D" + six digits, 50 apart, each
// ticked and released on one day. Each overlaps its neighbour by half its
// hundred plates, so about half of what the filter appends repeats a row.

#include <vector>

#include "lists/list_layouts.h"
#include "lists/list_row.h"
#include "text/text_routines.h"

namespace vk::bench {

inline std::vector<ListRow> TickedSegmentRows(int count) {
  std::vector<ListRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ListRow row;
    row.texts[kSegmentTextColumn] = "D" + IntToText(100000 + i * 50) + " ~";
    row.texts[kReleaseDateColumn] = "2019-05-23";
    row.checked = true;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vk::bench
