/*
 * Builds CSV text in two parts, a start and then one record per row. Both walk the same column
 * list in the same order, so headers and cells line up, and both pass their text through the same
 * quoting.
 */
#include "export/csv_table.h"

#include "export/cell_utf8.h"

namespace vk {

namespace {

bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string CsvField(std::string_view utf8, bool guarded) {
  std::string field;
  if (guarded && LooksLikeFormula(utf8)) field += '\'';
  field += utf8;
  // Quoting comes after the guard, so the apostrophe of a guarded =1,2 ends up inside the quotes.
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string CsvStart() {
  std::string start(kUtf8ByteOrderMark);
  bool first = true;
  for (const TableColumn& column : TableColumns()) {
    if (!first) start += ',';
    first = false;
    start += CsvField(column.headerUtf8, false);
  }
  return start + "\r\n";
}

void AppendCsvRecord(const ExportRow& row, std::string& out) {
  thread_local CellUtf8 utf8;
  bool first = true;
  for (const TableColumn& column : TableColumns()) {
    if (!first) out += ',';
    first = false;
    out += CsvField(utf8(column.cell(row)), column.kind == CellKind::Text);
  }
  out += "\r\n";
}

}  // namespace vk
