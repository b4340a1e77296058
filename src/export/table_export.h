#pragma once
// Exporting the plate list as a table a spreadsheet opens as it is (CSV or
// XLSX, columns in table_columns.h): every row, or only the rows of one
// result (the view "显示：" shows, or list show --status).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/table_columns.h"
#include "lists/list_model.h"
#include "ports/files_port.h"
#include "ports/work_store_port.h"

namespace vk {

enum class TableFormat { Csv, Xlsx };

// The format a file name asks for: CSV when it ends in ".csv" (any case),
// otherwise XLSX.
TableFormat TableFormatOfPath(std::string_view path);

using ExportRowVisit = std::function<void(const ExportRow&)>;
// Visits the rows to export in list order; false when they could not be read.
using ExportRowSource = std::function<bool(const ExportRowVisit& visit)>;

// The plate list's rows, with result `only` when given, scored by rules; read
// a batch at a time, each row as it is when the export passes it.
ExportRowSource ListExportRows(const ListModel& plates, std::optional<PlateResult> only, const ScoreRules& rules);
// The saved plate list's rows, likewise.
ExportRowSource SavedExportRows(WorkStorePort& store, std::optional<PlateResult> only, const ScoreRules& rules);

struct TableExport {
  bool written = false;
  std::size_t rows = 0;  // rows written, the header not counted
  std::string problem;   // GBK: why the table was not written
};

// CSV, handed to write in pieces (of about a megabyte) as it is made; write
// returns false to stop.
TableExport WriteCsvTable(const ExportRowSource& rows, const std::function<bool(std::string_view)>& write);

// Either format into the file the user named (FilesPort::WriteOutputFile: a
// link's target, a FIFO, a device). XLSX is made in a private temporary
// folder first, since the library writes a file of its own and seeks in it.
TableExport WriteTableFile(const ExportRowSource& rows, TableFormat format, FilesPort& files,
                           const std::string& path);

}  // namespace vk
