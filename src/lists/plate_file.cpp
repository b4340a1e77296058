#include "lists/plate_file.h"

#include "text/encoding.h"
#include "text/text_routines.h"
#include "lists/list_layouts.h"
#include "lists/text_file.h"

namespace vk {

namespace {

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
  std::string text;
  plates.ForEachRow([&](const ListRow& row) {
    if (!IsSelected(row, selection)) return;
    text += row.texts[kPlateNumberColumn];
    text += "\r\n";
  });
  return text;
}

std::string PlateFilePath(const std::string& chosenName) {
  // The name is a path in the system's bytes (UTF-8), not GBK: a plain byte
  // search is exact there, as no UTF-8 character hides a "." inside it.
  return chosenName.find(kPlateFileExtension) != std::string::npos ? chosenName
                                                                   : chosenName + kPlateFileExtension;
}

std::vector<ListRow> ImportedPlateRows(std::string_view fileBytes) {
  const std::string note = Gbk("由外部导入");
  std::vector<ListRow> rows;
  for (const std::string& line : SplitFileLines(TextFileToGbk(fileBytes))) {
    ListRow row;
    row.texts[kPlateNumberColumn] = TrimText(line);
    row.texts[kNoteColumn] = note;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vk
