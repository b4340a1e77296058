#include "cli/segment_input.h"

#include "text/text_routines.h"
#include "lists/list_layouts.h"
#include "lists/text_file.h"

namespace vk::cli {

std::vector<ListRow> SegmentRowsFromText(std::string_view fileBytes) {
  std::vector<ListRow> rows;
  for (const std::string& line : SplitFileLines(TextFileToGbk(fileBytes))) {
    ListRow row;
    const int tab = FindText(line, "\t");
    row.texts[kSegmentTextColumn] = tab > 0 ? line.substr(0, static_cast<std::size_t>(tab) - 1) : line;
    row.texts[kReleaseDateColumn] = tab > 0 ? line.substr(static_cast<std::size_t>(tab)) : std::string();
    row.checked = true;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vk::cli
