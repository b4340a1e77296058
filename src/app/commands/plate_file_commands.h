#pragma once
// Import and export of the plate list through the file dialog: "导出选中",
// "导出失败号码", "导出未选号牌" and "导入号码[一行一个]".

#include <functional>
#include <memory>
#include <string>

#include "lists/plate_file.h"

namespace vk {

class App;

// "导出选中" (Checked), "导出未选号牌" (Available) and "导出失败号码"
// (Failed): the dialog on the window thread, then the export on a worker as a
// job on the plate list (see list_jobs.h), "正在导出号牌…" on the list.
void ExportPlatesCommand(const std::shared_ptr<App>& app, PlateSelection selection);

// Writes the collected text to exactly the path the dialog returned (the name
// the user confirmed, never another one) and says so: the count in the log and
// "已导出到>" + that path, or an error notice when the write failed.
// beforeNotice runs between the write and the notice (a job's ending, so the
// list is free while the notice waits for its answer). True when written.
bool WritePlateFile(App& app, const std::string& text, const std::string& path,
                    const std::function<void()>& beforeNotice = {});

// "导入号码[一行一个]": the dialog on the window thread, then the import on a
// worker as a job on the plate list, "正在导入号牌…" on the list.
void ImportPlatesCommand(const std::shared_ptr<App>& app);

// The import worker: appends one plate row per line of the file; an
// unreadable file gets an error notice and appends nothing.
void ImportPlates(App& app, const std::string& fileName);

}  // namespace vk
