/*
 * Writes the table row by row through libxlsxwriter. The constructor opens the workbook, prepares
 * the result formats and writes the header; AddRow then adds data rows downwards, and Finish sets
 * the layout and closes the file. Each cell goes through Write, which also tracks the column
 * widths needed at the end. failed_ is sticky: once set, no more rows are taken and Finish returns
 * false.
 */
#include "export/xlsx_table.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>

#include "lists/readable_text.h"
#include "text/encoding.h"

namespace vk {

namespace {

// Room beside the text for the filter's button in the header.
constexpr double kCellPadding = 3;

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 give 0xFF8000.
lxw_color_t SheetColour(Colour colour) {
  return (lxw_color_t(RedOf(colour)) << 16) | (lxw_color_t(GreenOf(colour)) << 8) | lxw_color_t(BlueOf(colour));
}

}  // namespace

double SheetTextWidth(const std::string& gbk) {
  double width = 0;
  for (std::size_t at = 0; at < gbk.size();) {
    const std::size_t pair = GbkPairLength(std::string_view(gbk).substr(at));
    // 号牌1 comes to 2 + 2 + 1 = 5.
    width += pair ? 2 : 1;
    at += pair ? pair : 1;
  }
  return width;
}

XlsxTable::XlsxTable(const std::string& path) {
  lxw_workbook_options options{};
  // In this mode a row cannot be returned to once a later one is begun, so cells have to be
  // written row by row.
  options.constant_memory = LXW_TRUE;
  workbook_ = workbook_new_opt(path.c_str(), &options);
  if (workbook_) sheet_ = workbook_add_worksheet(workbook_, "号牌");
  // Also covers a workbook that could not be created, as sheet_ is then still null.
  if (!sheet_) {
    failed_ = true;
    return;
  }
  header_ = workbook_add_format(workbook_);
  format_set_bold(header_);
  for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot) {
    const auto back = PlateResultBackground(kPlateResultOrder[slot]);
    if (!back) continue;  // a row no check reached has no colour in the list either
    lxw_format* format = workbook_add_format(workbook_);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, SheetColour(*back));
    format_set_font_color(format, SheetColour(ReadableTextColour(kBlack, *back)));
    resultFormats_[slot] = format;
  }
  const auto columns = TableColumns();
  // Must be sized before the first Write, which indexes it; the header texts thus count towards
  // the widths too.
  widths_.assign(columns.size(), 0);
  for (std::size_t column = 0; column < columns.size(); ++column)
    Write(column, Gbk(columns[column].headerUtf8), CellKind::Text, header_);
}

XlsxTable::~XlsxTable() {
  // A table never finished still gives its temporary files back.
  if (workbook_) workbook_close(workbook_);
}

bool XlsxTable::Write(std::size_t column, const std::string& gbk, CellKind kind, lxw_format* format) {
  const auto row = static_cast<lxw_row_t>(rows_);
  const auto col = static_cast<lxw_col_t>(column);
  lxw_error error = LXW_NO_ERROR;
  if (kind == CellKind::Number) error = worksheet_write_number(sheet_, row, col, std::strtod(gbk.c_str(), nullptr), format);
  // Text goes in as text, never as a formula, whatever it begins with.
  else error = worksheet_write_string(sheet_, row, col, utf8_(gbk).c_str(), format);
  widths_[column] = std::max(widths_[column], SheetTextWidth(gbk));
  if (error != LXW_NO_ERROR) failed_ = true;
  return !failed_;
}

bool XlsxTable::AddRow(const ExportRow& row) {
  if (failed_) return false;
  // The header is sheet row 0, so data row 1,048,575 lands on the last row there is. Setting
  // failed_ as well makes later calls return at once.
  if (rows_ >= kMostSheetRows) {
    full_ = failed_ = true;
    return false;
  }
  // Raised before the cells are written, so the first data row goes to sheet row 1, below the
  // header.
  ++rows_;
  const auto columns = TableColumns();
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const TableColumn& c = columns[column];
    // A result without a background has a null format here and is written plain.
    lxw_format* format = c.kind == CellKind::Result ? resultFormats_[PlateResultSlot(row.result)] : nullptr;
    if (!Write(column, c.cell(row), c.kind, format)) return false;
  }
  return true;
}

bool XlsxTable::Finish() {
  if (!workbook_) return false;
  const auto lastColumn = static_cast<lxw_col_t>(widths_.size() - 1);
  // The layout waits until now because the widths and the last row are known only after the final
  // row.
  if (!failed_) {
    for (std::size_t column = 0; column < widths_.size(); ++column)
      worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), widths_[column] + kCellPadding, nullptr);
    worksheet_freeze_panes(sheet_, 1, 0);
    worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(rows_), lastColumn);
  }
  // Closes even after a failure, since closing is what frees the workbook. The null pointer then
  // keeps the destructor from closing it a second time.
  const lxw_error closed = workbook_close(workbook_);
  workbook_ = nullptr;
  return !failed_ && closed == LXW_NO_ERROR;
}

}  // namespace vk
