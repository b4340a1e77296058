#pragma once
// The XLSX form of an exported table, written by libxlsxwriter in its
// constant-memory mode (each row goes to a temporary file as soon as the next
// one starts, so a million rows take no more memory than ten): one sheet, a
// bold header row the sheet is frozen under, an auto-filter over the table,
// columns as wide as their longest cell and each result cell in the colours
// the list shows it in.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "export/cell_utf8.h"
#include "export/table_columns.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vk {

// A sheet holds 1,048,576 rows, the header among them.
inline constexpr std::size_t kMostSheetRows = 1'048'575;

class XlsxTable {
 public:
  // Starts the workbook at path (the system's bytes) and writes the header.
  explicit XlsxTable(const std::string& path);
  ~XlsxTable();
  XlsxTable(const XlsxTable&) = delete;
  XlsxTable& operator=(const XlsxTable&) = delete;

  // False when the workbook could not be started, the sheet is full
  // (kMostSheetRows) or the library refused a cell.
  bool AddRow(const ExportRow& row);
  // Widths and the filter, then the file; true when it was written. Once only.
  bool Finish();
  // True once a row found the sheet full.
  bool Full() const { return full_; }

 private:
  bool Write(std::size_t column, const std::string& gbk, CellKind kind, lxw_format* format);

  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* header_ = nullptr;
  std::array<lxw_format*, kPlateResultOrder.size()> resultFormats_{};
  CellUtf8 utf8_;
  std::vector<double> widths_;  // in characters, the widest cell so far per column
  std::size_t rows_ = 0;        // data rows written
  bool failed_ = false;
  bool full_ = false;
};

// How wide a cell's text is in a sheet's character units: a Chinese (double
// byte) character counts two, any other one.
double SheetTextWidth(const std::string& gbk);

}  // namespace vk
