#pragma once
// Import and export of the plate list through the file dialog: "导出选中",
// "导出失败号码", "导出未选号牌" and "导入号码[一行一个]".

#include <memory>
#include <string>

#include "lists/plate_file.h"

namespace vk {

class App;

// "导出选中", on the window thread: dialog, ticked rows, file, confirmation.
void ExportCheckedPlates(App& app);

// "导出未选号牌" (Available) and "导出失败号码" (Failed): the dialog on the
// window thread, the export on a worker.
void ExportPlatesByStatusCommand(const std::shared_ptr<App>& app, PlateSelection selection);

// The worker of the two status exports.
void ExportPlatesByStatus(App& app, PlateSelection selection, const std::string& path);

// Writes the collected text to exactly the path the dialog returned (the name
// the user confirmed, never another one) and says so: "已导出到>" + that path,
// or an error notice when the write failed. True when written.
bool WritePlateFile(App& app, const std::string& text, const std::string& path);

// "导入号码[一行一个]": the dialog on the window thread, the import on a worker.
void ImportPlatesCommand(const std::shared_ptr<App>& app);

// The import worker: appends one plate row per line of the file; an
// unreadable file gets an error notice and appends nothing.
void ImportPlates(App& app, const std::string& fileName);

}  // namespace vk
