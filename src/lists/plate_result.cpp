#include "lists/plate_result.h"

#include "lists/list_layouts.h"

namespace vk {

PlateResult PlateResultOf(const ListRow& row) {
  if (row.value == kAvailable) return PlateResult::Available;
  if (row.value == kTaken) return PlateResult::Taken;
  // A run colours the plate cell as it takes the row up: grey, blue when overdue.
  const auto& colour = row.colours[kPlateNumberColumn];
  if (!colour) return PlateResult::Unchecked;
  return colour->back == kBlue ? PlateResult::Overdue : PlateResult::Failed;
}

}  // namespace vk
