#pragma once
// What a check left in the saved plate list, shown when the list comes back
// at start: a check cut short (the window closed, killed or the machine
// gone) is seen at once, not only when "开始查询" asks 继续.

namespace vk {

class App;

// Counts the plate list's rows by result and shows them as a run would have
// left them: "剩余查询数" the rows 继续 would ask (never asked, or failed),
// "可用数量" the available ones, the progress bar the rows with a result of
// all rows, and the counts by result on the rate line. With rows left to
// ask, the log says "上次查询未完成：已查询X个，剩余N个，按“开始查询”可继续"
// (after the opening lines of the start-up loader).
// A list without any result shows nothing.
void ShowSavedCheckState(App& app);

}  // namespace vk
