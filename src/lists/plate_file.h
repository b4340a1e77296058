#pragma once
// Plate files: GBK text, one plate number per line, every line ended by
// "\r\n", nothing else. What the exports write and the import reads.

#include <string>
#include <string_view>
#include <vector>

#include "lists/list_model.h"

namespace vk {

// The file dialog's offer for plate files: description|pattern, and the
// extension the dialog gives a typed name without one (before it asks whether
// to replace an existing file, so the name it returns is the one confirmed).
inline constexpr const char* kPlateFileFilterUtf8 = "文本文件（*.txt）|*.txt";
inline constexpr const char* kPlateFileExtension = ".txt";

enum class PlateSelection {
  Checked,    // "导出选中": ticked rows
  Available,  // "导出未选号牌": status Available
  Failed,     // "导出失败号码": status neither Available nor Taken
  All,        // every row (the command line)
};

// The plate numbers of the selected rows, in list order, each followed by
// "\r\n". The list is read a batch at a time (ListModel::VisitRowsAfter), so
// each row is taken as it is when the export passes it.
std::string PlateFileText(const ListModel& plates, PlateSelection selection);

// One plate row per line of a plate file (GBK or UTF-8, "\r\n" or "\n" line
// ends), the line trimmed of spaces, the note "由外部导入".
std::vector<ListRow> ImportedPlateRows(std::string_view fileBytes);

}  // namespace vk
