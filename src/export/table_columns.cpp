/*
 * Holds the column list of an exported table, pairing each header with a cell kind and a plain
 * function that makes the cell's text from an export row. The order of the entries is the order of
 * the columns.
 */
#include "export/table_columns.h"

#include <array>

#include "lists/list_layouts.h"

namespace vk {

namespace {

std::string NumberCell(const ExportRow& row) { return std::to_string(row.number); }
std::string PlateCell(const ExportRow& row) { return row.row->texts[kPlateNumberColumn]; }
std::string NoteCell(const ExportRow& row) { return row.row->texts[kNoteColumn]; }
std::string ResultCell(const ExportRow& row) { return PlateResultName(row.result); }
// Works the score out anew on each call; both row.row and row.rules must be set, as they are
// dereferenced unchecked.
std::string ScoreCell(const ExportRow& row) {
  return std::to_string(PlateScore(row.row->texts[kPlateNumberColumn], *row.rules));
}
std::string TimeCell(const ExportRow& row) { return AnswerTime(*row.row); }

constexpr std::array kColumns = {
    TableColumn{"序号", CellKind::Number, NumberCell},
    TableColumn{"号牌", CellKind::Text, PlateCell},
    TableColumn{"备注", CellKind::Text, NoteCell},
    TableColumn{"结果", CellKind::Result, ResultCell},
    TableColumn{"评分", CellKind::Number, ScoreCell},
    TableColumn{"查询时间", CellKind::Text, TimeCell},
};

}  // namespace

std::span<const TableColumn> TableColumns() { return kColumns; }

}  // namespace vk
