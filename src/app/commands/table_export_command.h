#pragma once
// "导出表格…": the plate list as a table a spreadsheet opens (XLSX, or CSV
// when the chosen name ends in ".csv"), with the columns 序号, 号牌, 备注,
// 结果: every row, or only the rows of the result the view "显示：" shows.

#include <memory>
#include <optional>

#include "lists/plate_result.h"

namespace vk {

class App;

// The file dialog on the window thread, then the export on a worker as a job
// on the plate list ("正在导出表格…" on the list); the log tells the rows
// written and a notice where, or why nothing was written.
void ExportTableCommand(const std::shared_ptr<App>& app, std::optional<PlateResult> view);

}  // namespace vk
