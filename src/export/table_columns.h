#pragma once
// The columns of an exported table (CSV or XLSX), one entry each: its header,
// what kind of cell it holds and how a row's cell is made. A column the list
// gains is one more entry here.

#include <cstddef>
#include <span>
#include <string>

#include "filter/plate_score.h"
#include "lists/list_row.h"
#include "lists/plate_result.h"

namespace vk {

// One row of the plate list on its way into a table.
struct ExportRow {
  std::size_t number = 0;  // 1-based position in the whole list (序号), also when only a view is exported
  const ListRow* row = nullptr;
  PlateResult result = PlateResult::Unchecked;
  const ScoreRules* rules = nullptr;  // what 评分 scores by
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

// 序号, 号牌, 备注, 结果, 评分 (under the rules the export was given) and
// 查询时间 (empty for a row without a result's time).
std::span<const TableColumn> TableColumns();

}  // namespace vk
