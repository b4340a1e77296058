#pragma once
// The CSV form of an exported table: UTF-8 with a byte-order mark (so a
// spreadsheet on Windows reads the Chinese right), fields quoted as RFC 4180
// asks, "\r\n" after every record. A text cell that begins with =, +, -, @, a
// tab or a carriage return gets a "'" in front, so no spreadsheet runs it as
// a formula.

#include <string>
#include <string_view>

#include "export/table_columns.h"

namespace vk {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// One field (UTF-8 in, as written out); guarded: neutralise a formula.
std::string CsvField(std::string_view utf8, bool guarded);

// The byte-order mark and the header record.
std::string CsvStart();

// Appends the row's record.
void AppendCsvRecord(const ExportRow& row, std::string& out);

}  // namespace vk
