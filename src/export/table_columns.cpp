#include "export/table_columns.h"

#include <array>

#include "lists/list_layouts.h"

namespace vk {

namespace {

std::string NumberCell(const ExportRow& row) { return std::to_string(row.number); }
std::string PlateCell(const ExportRow& row) { return row.row->texts[kPlateNumberColumn]; }
std::string NoteCell(const ExportRow& row) { return row.row->texts[kNoteColumn]; }
std::string ResultCell(const ExportRow& row) { return PlateResultName(row.result); }

constexpr std::array kColumns = {
    TableColumn{"序号", CellKind::Number, NumberCell},
    TableColumn{"号牌", CellKind::Text, PlateCell},
    TableColumn{"备注", CellKind::Text, NoteCell},
    TableColumn{"结果", CellKind::Result, ResultCell},
};

}  // namespace

std::span<const TableColumn> TableColumns() { return kColumns; }

}  // namespace vk
