#pragma once
// The columns of an exported table (CSV or XLSX), one entry each: its header,
// what kind of cell it holds and how a row's cell is made. A column the list
// gains (a score, the time of a result) is one more entry here.

#include <cstddef>
#include <span>
#include <string>

#include "lists/list_row.h"
#include "lists/plate_result.h"

namespace vk {

// One row of the plate list on its way into a table.
struct ExportRow {
  std::size_t number = 0;  // 1-based position in the whole list (序号), also when only a view is exported
  const ListRow* row = nullptr;
  PlateResult result = PlateResult::Unchecked;
};

enum class CellKind {
  Number,  // a whole number of ours: written as a number, never as text
  Text,    // text that came from outside (a plate, a note): guarded against formulas
  Result,  // the row's result, coloured as in the list
};

struct TableColumn {
  const char* headerUtf8;
  CellKind kind;
  std::string (*cell)(const ExportRow& row);  // GBK text (a Number's decimal digits)
};

// 序号, 号牌, 备注, 结果.
std::span<const TableColumn> TableColumns();

}  // namespace vk
