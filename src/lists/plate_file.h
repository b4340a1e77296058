#pragma once
// Plate files: GBK text, one plate number per line, every line ended by
// "\r\n", nothing else. What the exports write and the import reads.

#include <functional>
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

// The longest line an import takes for a plate; anything longer is no plate
// number and would only weigh on the list.
inline constexpr std::size_t kLongestPlateLine = 32;

struct PlateFileImport {
  bool isText = true;          // false: the file is refused and rows is empty
  std::vector<ListRow> rows;   // in file order
  std::size_t skippedLines = 0;  // lines longer than kLongestPlateLine
  std::size_t emptyLines = 0;    // lines without a plate
  std::size_t badLines = 0;      // lines that are not text in the file's encoding (ForEachFileLine)
};

// One plate row per line of a plate file (GBK or UTF-8, "\r\n" or "\n" line
// ends), the line trimmed of spaces, the note "由外部导入". A line with tab
// characters is a row as the plate lists print them ("n<TAB>plate<TAB>note…"):
// its plate is the second field and its note the third (when there is one).
// Lines without a plate, plates longer than kLongestPlateLine bytes (after
// trimming, as GBK) and lines that are not text in the file's encoding are
// skipped and counted; a file that is not text (LooksLikeText) gives no rows
// at all.
PlateFileImport ImportedPlateRows(std::string_view fileBytes);
// The same, each row handed to take as it is read instead of kept (rows stays
// empty): a file of millions of plates never becomes millions of rows at once.
PlateFileImport ImportPlateRows(std::string_view fileBytes, const std::function<void(ListRow&& row)>& take);

// What an import passed over, for its report (GBK): "跳过N个空行、M行（超过32字节，
// 不是号牌）、K行（编码无法识别）", the parts there are, or empty when nothing was skipped.
std::string SkippedLinesText(const PlateFileImport& file);

}  // namespace vk
