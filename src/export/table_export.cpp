/*
 * Carries plate rows from a source to a CSV or XLSX file. A source pushes rows one at a time into
 * a visitor, which appends them to a CSV piece or an XLSX sheet; the finished bytes then go to the
 * user's path in one write. Failures are gathered as flags during the visit and turned into one
 * problem text at the end.
 */
#include "export/table_export.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "export/csv_table.h"
#include "export/xlsx_table.h"
#include "lists/list_layouts.h"
#include "text/encoding.h"

namespace vk {

namespace {

constexpr std::size_t kBatch = 4096;
constexpr std::size_t kCsvPiece = 1 << 20;

// A folder only this user can enter, removed with everything in it when the
// object goes.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // On failure path_ stays empty, which is how the caller learns that there is no folder.
    if (error) return;
    std::random_device random;
    for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
      const auto name = "velkarin-export-" + std::to_string((std::uint64_t(random()) << 32) | random());
      std::filesystem::path folder = base / name;
      // create_directory returns false for a name that already exists, so the loop goes on to
      // another random name.
      if (std::filesystem::create_directory(folder, error) && !error) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        path_ = std::move(folder);
      }
    }
  }
  ~PrivateFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TableExport WriteXlsx(const ExportRowSource& rows, FilesPort& files, const std::string& path) {
  TableExport result;
  PrivateFolder folder;
  if (folder.Path().empty()) {
    result.problem = Gbk("无法建立临时文件夹");
    return result;
  }
  const std::string made = (folder.Path() / "table.xlsx").string();
  // Declared after folder, so it is destroyed first: the workbook is closed before its folder is
  // removed.
  XlsxTable table(made);
  bool added = true;
  const bool read = rows([&](const ExportRow& row) {
    // The visitor cannot stop the source, so after a refused row the rest are still visited but
    // skipped, and the count stays at the rows added.
    if (added && (added = table.AddRow(row))) ++result.rows;
  });
  const bool finished = table.Finish();
  std::string bytes;
  // The order picks the most telling reason. A full sheet also makes added and finished false, so
  // Full() has to be asked before the general failure. The made file is read only after Finish has
  // closed it.
  if (!read) result.problem = Gbk("无法读取列表");
  else if (table.Full()) result.problem = Gbk("行数超过表格的上限（") + std::to_string(kMostSheetRows) + Gbk("行）");
  else if (!added || !finished || !files.ReadWholeFile(made, bytes)) result.problem = Gbk("无法生成表格文件");
  else if (!files.WriteOutputFile(path, bytes)) result.problem = Gbk("无法写入文件");
  else result.written = true;
  return result;
}

}  // namespace

TableFormat TableFormatOfPath(std::string_view path) {
  constexpr std::string_view kCsv = ".csv";
  // A name shorter than the ending would make the subtraction below wrap around.
  if (path.size() < kCsv.size()) return TableFormat::Xlsx;
  const std::string_view end = path.substr(path.size() - kCsv.size());
  for (std::size_t i = 0; i < kCsv.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(end[i])) != kCsv[i]) return TableFormat::Xlsx;
  return TableFormat::Csv;
}

ExportRowSource ListExportRows(const ListModel& plates, std::optional<PlateResult> only, const ScoreRules& rules) {
  // The list is held by reference and must outlive the source; the rules are copied, so the
  // caller's may go.
  return [&plates, only, rules](const ExportRowVisit& visit) {
    // Each batch is copied under the list's lock and written without it, so
    // the window and a check never wait for the writing.
    std::size_t number = 0;
    std::vector<ListRow> batch;
    RowId after = kNoRow;
    const auto take = [&](const ListRow& row) { batch.push_back(row); };
    // The returned id is where the next batch resumes; kNoRow ends the loop.
    while ((after = plates.VisitRowsAfter(after, kBatch, take)) != kNoRow) {
      for (const ListRow& row : batch) {
        // Counted before the filter: if just the 2nd and 5th rows match, they are numbered 2 and
        // 5.
        ++number;
        const PlateResult result = PlateResultOf(row);
        if (!only || result == *only) visit(ExportRow{number, &row, result, &rules});
      }
      batch.clear();
    }
    return true;
  };
}

ExportRowSource SavedExportRows(WorkStorePort& store, std::optional<PlateResult> only, const ScoreRules& rules) {
  return [&store, only, rules](const ExportRowVisit& visit) {
    std::size_t number = 0;
    // The store's own answer is passed on, so a failed read reaches the writer as false even after
    // some rows were visited.
    return store.ReadRows(SavedList::Plates, kBatch, [&](const std::vector<ListRow>& batch) {
      for (const ListRow& row : batch) {
        ++number;
        const PlateResult result = PlateResultOf(row);
        if (!only || result == *only) visit(ExportRow{number, &row, result, &rules});
      }
    });
  };
}

TableExport WriteCsvTable(const ExportRowSource& rows, const std::function<bool(std::string_view)>& write) {
  TableExport result;
  std::string piece = CsvStart();
  bool writing = true;
  const bool read = rows([&](const ExportRow& row) {
    // Once a write has failed, later rows are neither formatted nor counted.
    if (!writing) return;
    AppendCsvRecord(row, piece);
    ++result.rows;
    if (piece.size() >= kCsvPiece) {
      writing = write(piece);
      piece.clear();
    }
  });
  // Sends what is left after the last full piece; for an empty list that is the header alone.
  if (writing) writing = write(piece);
  if (!read) result.problem = Gbk("无法读取列表");
  else if (!writing) result.problem = Gbk("无法写入文件");
  else result.written = true;
  return result;
}

TableExport WriteTableFile(const ExportRowSource& rows, TableFormat format, FilesPort& files,
                           const std::string& path) {
  if (format == TableFormat::Xlsx) return WriteXlsx(rows, files, path);
  std::string text;
  TableExport result = WriteCsvTable(rows, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  // The user's file is touched only after the whole list was read, so a failed read leaves it as
  // it was.
  if (result.written && !files.WriteOutputFile(path, text)) {
    result.written = false;
    result.problem = Gbk("无法写入文件");
  }
  return result;
}

}  // namespace vk
