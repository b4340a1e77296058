#include "lists/plate_result.h"

#include "lists/list_layouts.h"

namespace vk {

PlateResult PlateResultOf(const ListRow& row) {
  if (row.value == kAvailable) return PlateResult::Available;
  if (row.value == kTaken) return PlateResult::Taken;
  const auto& colour = row.colours[kPlateNumberColumn];
  if (!colour) return PlateResult::Unchecked;
  return colour->back == kBlue ? PlateResult::Overdue : PlateResult::Failed;
}

}  // namespace vk
