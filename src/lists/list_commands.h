#pragma once
// The commands of the lists' popup menus that touch no file ("全选", "反选",
// "删除选中", "全部删除", "去除重复"). They show nothing. "删除选中" and
// "去除重复" decide with the list's lock let go (ListModel::RewriteRows), so the
// window paints meanwhile; rows appended while they run stay as they are.

#include "lists/list_model.h"

namespace vk {

void SelectAllRows(ListModel& list);  // "全选", either list
void InvertChecks(ListModel& list);   // "反选", either list

// With undo, these three keep in it what "撤销" needs to give back (see ListModel::Undo).

// "删除选中": drops the ticked rows; the rest are numbered by their new
// positions. Each remaining row keeps its check box, status and cell colours.
void DeleteCheckedPlates(ListModel& plates, ListUndo* undo = nullptr);

// "全部删除": every row and every cell colour go.
void DeleteAllPlates(ListModel& plates, ListUndo* undo = nullptr);

// "去除重复": keeps the first row of each plate number + "|" + note, in order;
// keys are compared whole, as bytes. A kept row's plate is trimmed and its
// note cut at the note's first "|"; it loses its tick but keeps its id, status
// and colours.
void RemoveDuplicatePlates(ListModel& plates, ListUndo* undo = nullptr);

}  // namespace vk
