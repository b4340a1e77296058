#pragma once
// A click on a column header of the plate list: the list itself is sorted by
// that column as a job on the plate list (see list_jobs.h), undone by "撤销"
// like the commands of its menu, and says in the log what it did. While a
// check runs nothing is sorted (the run asks its rows in the order it began
// with); the log says so.

#include <memory>
#include <string>

#include "lists/plate_sort.h"

namespace vk {

class App;

// False, and nothing started, while another job holds the plate list.
bool RunPlateListSort(const std::shared_ptr<App>& app, PlateSortKey key, bool descending);

// The same by the plates' score ("评分", the settings' rules): highest first,
// or lowest first; equal scores keep their order.
bool RunPlateListScoreSort(const std::shared_ptr<App>& app, bool lowestFirst);

// The sort's log line (GBK): "排序：按号牌升序排列N个号牌".
std::string PlateSortReport(PlateSortKey key, bool descending, std::size_t rows);
// "排序：按评分从高到低排列N个号牌".
std::string PlateScoreSortReport(bool lowestFirst, std::size_t rows);

}  // namespace vk
