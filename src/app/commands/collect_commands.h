#pragma once
// "采集号段" (按钮3) and "采集逾期" (按钮2) on the page "号段采集": they read
// the portal's form from the signed-in page in the embedded browser and the
// portal's cookies from its cookie store, on the window thread, and collect
// on a worker.

#include <memory>

namespace vk {

class App;

// The click on "采集号段". Without a reachable page nothing happens; with a
// form value missing, "当前采集网页操作有误". Otherwise, unless a filter run
// holds the segment list, disables "采集号段" and "筛选号牌" and refills the
// segment list page by page on a worker, which enables both again.
void OnCollectSegmentsClicked(const std::shared_ptr<App>& app);

// The click on "采集逾期". Without a reachable page nothing happens. Empties
// the overdue list, then loads today's file for the page's office and plate
// kind ("初始化完毕！") or, when there is none, disables "采集逾期" and
// collects from the portal on a worker.
void OnCollectOverdueClicked(const std::shared_ptr<App>& app);

}  // namespace vk
