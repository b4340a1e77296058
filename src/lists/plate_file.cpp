#include "lists/plate_file.h"

#include "text/encoding.h"
#include "text/text_routines.h"
#include "lists/list_layouts.h"
#include "lists/text_file.h"

namespace vk {

namespace {

// Rows an export reads per hold of the list's lock: a fraction of a millisecond.
constexpr std::size_t kExportBatch = 4096;
// A plate such as "京A12345" and its "\r\n".
constexpr std::size_t kTypicalLineBytes = 10;

bool IsSelected(const ListRow& row, PlateSelection selection) {
  switch (selection) {
    case PlateSelection::Checked: return row.checked;
    case PlateSelection::Available: return row.value == kAvailable;
    case PlateSelection::Failed: return row.value != kAvailable && row.value != kTaken;
    case PlateSelection::All: return true;
  }
  return false;
}

}  // namespace

std::string PlateFileText(const ListModel& plates, PlateSelection selection) {
  // The list is locked only while a batch's selected plates are copied; the
  // text grows with the lock let go, so an export of a million rows does not
  // keep the window from painting the list.
  std::string text;
  // Room for a plate line per row from the start: doubling a text of many
  // megabytes would copy it over and over, into memory touched for the first time.
  text.reserve(plates.RowCount() * kTypicalLineBytes);
  std::vector<std::string> batch;
  RowId after = kNoRow;
  do {
    batch.clear();
    after = plates.VisitRowsAfter(after, kExportBatch, [&](const ListRow& row) {
      if (IsSelected(row, selection)) batch.push_back(row.texts[kPlateNumberColumn]);
    });
    for (const std::string& plate : batch) {
      text += plate;
      text += "\r\n";
    }
  } while (after != kNoRow);
  return text;
}

PlateFileImport ImportPlateRows(std::string_view fileBytes, const std::function<void(ListRow&& row)>& take) {
  PlateFileImport result;
  if (!LooksLikeText(fileBytes)) {
    result.isText = false;
    return result;
  }
  const std::string importedNote = Gbk("由外部导入");
  result.badLines = ForEachFileLine(fileBytes, [&](std::string_view line) {
    std::string plate(line), note = importedNote;
    if (line.find('\t') != std::string_view::npos) {
      const std::vector<std::string> fields = SplitBytes(plate, "\t");
      plate = fields.size() > 1 ? fields[1] : std::string();
      if (fields.size() > 2) note = fields[2];
    }
    plate = TrimText(plate);
    if (plate.empty()) {
      ++result.emptyLines;
      return;
    }
    if (plate.size() > kLongestPlateLine) {
      ++result.skippedLines;
      return;
    }
    ListRow row;
    row.texts[kPlateNumberColumn] = std::move(plate);
    row.texts[kNoteColumn] = std::move(note);
    take(std::move(row));
  });
  return result;
}

PlateFileImport ImportedPlateRows(std::string_view fileBytes) {
  std::vector<ListRow> rows;
  PlateFileImport result = ImportPlateRows(fileBytes, [&rows](ListRow&& row) { rows.push_back(std::move(row)); });
  result.rows = std::move(rows);
  return result;
}

std::string SkippedLinesText(const PlateFileImport& file) {
  const std::pair<std::size_t, std::string> parts[] = {
      {file.emptyLines, Gbk("个空行")},
      {file.skippedLines, Gbk("行（超过") + std::to_string(kLongestPlateLine) + Gbk("字节，不是号牌）")},
      {file.badLines, BadLinesText()}};
  std::string text;
  for (const auto& [count, what] : parts)
    if (count > 0) text += (text.empty() ? "" : Gbk("、")) + std::to_string(count) + what;
  return text.empty() ? text : Gbk("跳过") + text;
}

}  // namespace vk
