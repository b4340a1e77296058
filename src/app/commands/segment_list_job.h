#pragma once
// A job that works on the whole segment list (a filter run reading it, a
// collection refilling it): it holds the list's reservation, and "采集号段"
// and "筛选号牌" stay disabled, from the click until the job's ending, so the
// two never work on the list at once, in either order.

#include <memory>

#include "app/worker.h"

namespace vk {

class App;

// Starts job with the list reserved and both buttons disabled; its ending
// gives both back. False (nothing started) while another job holds the list.
bool StartSegmentListJob(const std::shared_ptr<App>& app, JobRoutine job);

}  // namespace vk
