/*
 * Splits each line of a segment file at its first tab into a ticked list row.
 */
#include "cli/segment_input.h"

#include <string>

#include "text/text_routines.h"
#include "lists/list_layouts.h"
#include "lists/text_file.h"

namespace vk::cli {

SegmentInput SegmentRowsFromText(std::string_view fileBytes) {
  SegmentInput input;
  input.badLines = ForEachFileLine(fileBytes, [&input](std::string_view view) {
    const std::string line(view);
    ListRow row;
    // FindText counts from 1 and gives 0 for no tab: in "AB\tC" tab is 3, so the text is substr(0,
    // 2) and the date substr(3).
    const int tab = FindText(line, "\t");
    row.texts[kSegmentTextColumn] = tab > 0 ? line.substr(0, static_cast<std::size_t>(tab) - 1) : line;
    row.texts[kReleaseDateColumn] = tab > 0 ? line.substr(static_cast<std::size_t>(tab)) : std::string();
    row.checked = true;
    input.rows.push_back(std::move(row));
  });
  return input;
}

}  // namespace vk::cli
