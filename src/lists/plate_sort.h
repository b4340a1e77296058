#pragma once
// Sorting the plate list itself by one of its columns, so a check then asks
// the rows in the new order. Ties keep the order they had. Plates and notes
// compare as GBK bytes: the province characters of plates then follow their
// pinyin, digits and letters their ASCII order. Results go 可用, 占用, 逾期,
// 失败, 未查.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "lists/list_model.h"

namespace vk {

class ListUndo;

enum class PlateSortKey {
  Number,  // the row's number: ascending keeps the order, descending reverses it
  Plate,
  Note,
  Result,
};

// Reads the rows a batch at a time (the window paints meanwhile), decides the
// order with the list's lock let go and reorders the list in one short step
// (ListModel::ReorderRows; undo gets the way back). False, and nothing
// changed, when rows were removed or reordered meanwhile. Rows get new ids.
bool SortPlates(ListModel& plates, PlateSortKey key, bool descending, ListUndo* undo = nullptr);

// The plate's score of a plate (GBK).
using PlateScorer = std::function<int(std::string_view plate)>;

// The same, by score: highest first (lowest first when ascending), equal
// scores keeping their order.
bool SortPlatesByScore(ListModel& plates, const PlateScorer& score, bool ascending = false,
                       ListUndo* undo = nullptr);

}  // namespace vk
