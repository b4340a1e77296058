#pragma once
// The row layouts of the main window's two lists.

#include "lists/list_model.h"

namespace vk {

// Segment list 超级列表框1: "号段", "投放时间"; ticked rows take part in the filter.
inline constexpr int kSegmentTextColumn = 0;
inline constexpr int kReleaseDateColumn = 1;
inline constexpr ListLayout kSegmentListLayout{2, -1};

// Plate list 超级列表框3: "Id" (the row's position, kept by the list), "号牌", "投放日期".
inline constexpr int kRowNumberColumn = 0;
inline constexpr int kPlateNumberColumn = 1;
inline constexpr int kNoteColumn = 2;
inline constexpr ListLayout kPlateListLayout{3, kRowNumberColumn};

// The item value of a plate row: what the query service answered.
enum PlateStatus : int {
  kNoAnswer = 0,   // new, reset at every check run, kept when a query fails
  kAvailable = 1,  // answered "ok"
  kTaken = 2,      // answered "已占用"
};

}  // namespace vk
