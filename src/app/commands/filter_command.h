#pragma once
// "筛选号牌" (超级按钮_筛选号牌) on the page "号码过滤".

#include <memory>

namespace vk {

class App;

// The click: unless a collection holds the segment list, disables the button
// and "采集号段" (which would refill the list under the run) and starts the
// run on a worker. At the end the worker enables both again, brings "查号" to
// the front and says "筛选完毕！".
void OnFilterPlatesClicked(const std::shared_ptr<App>& app);

// The run itself: the patterns of 编辑框1/编辑框2, the ticked segments, the
// province of the region selected in 组合框1. Returns the rows appended.
std::size_t FilterSegments(App& app);

}  // namespace vk
