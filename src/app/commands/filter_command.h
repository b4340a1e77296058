#pragma once
// "筛选号牌" (超级按钮_筛选号牌) on the page "号码过滤".

#include <memory>

namespace vk {

class App;

// The click: unless a collection holds the segment list or another job the
// plate list, starts the run on a worker as a job on both lists (see
// list_jobs.h): "采集号段", which would refill the segments under the run,
// and the plate list's commands are disabled, "正在筛选号牌…" shows on both
// lists. At the end the worker gives them back, brings "查号" to the front
// and says "筛选完毕！".
void OnFilterPlatesClicked(const std::shared_ptr<App>& app);

// The run itself: the patterns of 编辑框1/编辑框2, the ticked segments, the
// province of the region selected in 组合框1. Returns the rows appended.
std::size_t FilterSegments(App& app);

}  // namespace vk
