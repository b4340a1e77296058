#pragma once
// "开始查询" (超级按钮_开始查询) and "停止查询" (超级按钮_停止查询) on the page "查号".

#include <functional>
#include <memory>

#include "check/check_run.h"

namespace vk {

class App;

// StartCheckRun: without a query service address, account or access token
// nothing starts: one message says what is missing (or that the credential
// store could not keep the token) and offers to open "设置" (openSettings,
// when the user says yes; true when the user pressed 确定 there). When 确定
// leaves nothing missing the run goes on as if asked again; otherwise false. A list holding rows
// with a result and rows without one (never asked, or failed) asks
// "继续查询剩下的N个号牌，还是全部重新查询？": 继续 asks only those N rows,
// in list order, keeping every result; 重新开始 asks every row as on a fresh
// list; 取消 starts nothing (false). Otherwise disables
// "开始查询", enables "停止查询", counts the plate list into the labels, logs
// the start and starts the driver on a worker. However the driver ends, the
// log gets the run's end (and its stop), the buttons come back ("开始查询"
// enabled, "停止查询" disabled) and "查询结束！" is shown.
bool StartCheckRun(const std::shared_ptr<App>& app, const std::function<bool()>& openSettings = {});

// 重查失败 on the plate list's menu: asks only the rows whose result is 失败,
// in list order, and updates them in place (every other row keeps its
// result). Says so in the log and starts nothing when no row failed or a run
// is going; otherwise as StartCheckRun.
bool StartFailedCheckRun(const std::shared_ptr<App>& app, const std::function<bool()>& openSettings = {});

// StopCheckRun: disables "停止查询"; the running driver hands out no more rows.
void StopCheckRun(App& app);

// What a run of the window uses: the plate list, the query service and
// account of the settings with the token the App holds, the line box, the
// overdue lookup, the two labels, the progress bar and rate, the clock, the
// log, and the question 继续 / 停止 when the service looks set up wrong.
CheckRunEnvironment WindowCheckEnvironment(const std::shared_ptr<App>& app);

}  // namespace vk
