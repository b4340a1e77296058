// Plate-file import (src/lists/plate_file, text_file): a file the user picks,
// GBK or UTF-8, "\r\n" or "\n" line ends.
//
// Input: the file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "lists/text_file.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace {

// The longest run of bytes between two "\n": no plate can be longer, whatever
// the file's encoding.
std::size_t LongestLine(std::string_view bytes) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vk::PlateFileImport file = vk::ImportedPlateRows(bytes);
  const std::vector<vk::ListRow>& rows = file.rows;

  // A file that is not text gives nothing; a text gives one row per line of a
  // plate's length and counts the other lines; every plate trimmed, within
  // one line, with the import's note.
  FUZZ_CHECK(file.isText == vk::LooksLikeText(bytes));
  if (!file.isText) {
    FUZZ_CHECK(rows.empty() && file.skippedLines == 0);
    return 0;
  }
  const std::string gbk = vk::TextFileToGbk(bytes);
  FUZZ_CHECK(gbk.size() <= bytes.size());
  FUZZ_CHECK(rows.size() + file.skippedLines == vk::SplitFileLines(gbk).size());
  FUZZ_CHECK(rows.size() <= static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  const std::string note = vk::Gbk("由外部导入");
  const std::size_t longest = LongestLine(bytes);
  std::size_t total = 0;
  for (const vk::ListRow& row : rows) {
    const std::string& plate = row.texts[vk::kPlateNumberColumn];
    FUZZ_CHECK(plate.find('\n') == std::string::npos && plate.size() <= longest);
    FUZZ_CHECK(plate.size() <= vk::kLongestPlateLine);
    FUZZ_CHECK(vk::TrimText(plate) == plate);
    FUZZ_CHECK(row.texts[vk::kNoteColumn] == note && row.texts[vk::kRowNumberColumn].empty() && !row.checked);
    total += plate.size();
  }
  FUZZ_CHECK(total <= bytes.size());

  // Written back the way an export writes them and read again as GBK, the
  // plates come back unchanged.
  std::string exported;
  for (const vk::ListRow& row : rows) exported += row.texts[vk::kPlateNumberColumn] + "\r\n";
  if (vk::TextFileToGbk(exported) == exported && vk::LooksLikeText(exported)) {
    const std::vector<vk::ListRow> again = vk::ImportedPlateRows(exported).rows;
    FUZZ_CHECK(again.size() == rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      FUZZ_CHECK(again[i].texts[vk::kPlateNumberColumn] == rows[i].texts[vk::kPlateNumberColumn]);
  }
  return 0;
}
