#pragma once
// "筛选号牌" (超级按钮_筛选号牌) on the page "号码过滤".

#include <cstddef>
#include <memory>
#include <string>

#include "filter/segment_expansion.h"

namespace vk {

class App;

// The click: unless a collection holds the segment list or another job the
// plate list, starts the run on a worker as a job on both lists (see
// list_jobs.h): "采集号段", which would refill the segments under the run,
// and the plate list's commands are disabled, "正在筛选号牌…" shows on both
// lists. At the end the worker gives them back, brings "查号" to the front
// and says "筛选完毕！". When the shapes of "号型：" hold a token that is no
// shape, the run filters nothing: the log and one warning notice name the
// token, and the page stays.
void OnFilterPlatesClicked(const std::shared_ptr<App>& app);

// The patterns of 编辑框1/编辑框2 (each pattern without a digit warned about
// in the log) and the shapes of 编辑框_号型. False, with the token in
// refusedShape, when a shape token is refused.
bool ReadFilterBoxes(App& app, DigitPatterns& patterns, std::string& refusedShape);

// The run itself: the ticked segments, the province of the region selected in
// 组合框1. Returns the rows appended.
std::size_t FilterSegments(App& app, const DigitPatterns& patterns);

}  // namespace vk
