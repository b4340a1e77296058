#pragma once
// Long jobs on the main window's lists. A job holds the reservation of each
// list it works on from the click until its ending, so no two jobs work on one
// list at once and none starts twice; meanwhile the window disables what would
// start another job on that list and shows on the list what the job is doing.
//
// The segment list: a filter run reading it, a collection refilling it;
// "采集号段" and "筛选号牌" are disabled. The plate list: a filter run
// appending to it, the commands of its popup menu, the import and the
// exports; "筛选号牌", "导出未选号牌" and the menu's items are disabled.

#include <memory>
#include <string>

#include "app/worker.h"

namespace vk {

class App;

enum class ListJobLists {
  Segments,
  Plates,
  SegmentsAndPlates,
};

// Starts job with lists reserved, what would touch them disabled and busyText
// (GBK; empty: nothing) shown on them; its ending gives all of it back. False,
// and nothing started, while another job holds one of the lists.
bool StartListJob(const std::shared_ptr<App>& app, ListJobLists lists, const std::string& busyText, JobRoutine job);

}  // namespace vk
