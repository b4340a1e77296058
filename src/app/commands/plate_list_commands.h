#pragma once
// The plate list's popup menu commands that touch no file ("全选", "反选",
// "删除选中", "全部删除", "去除重复", "撤销") as the window runs them: on a
// worker, as a job on the plate list (see list_jobs.h), so a million rows
// never stop the window, each ending with one line in the log that says what
// it did.
//
// "删除选中", "全部删除" and "去除重复" keep what they took or changed in the
// App's PlateUndo, replacing what was kept before; "撤销" gives the last one
// back. "全部删除" on a list holding results asks first.

#include <cstddef>
#include <memory>
#include <string>

namespace vk {

class App;

enum class PlateListCommand {
  SelectAll,         // "全选"
  Invert,            // "反选"
  DeleteChecked,     // "删除选中"
  DeleteAll,         // "全部删除"
  RemoveDuplicates,  // "去除重复"
  Undo,              // "撤销" (Ctrl+Z)
};

// Starts command on a worker; nothing while another job holds the plate list.
void RunPlateListCommand(const std::shared_ptr<App>& app, PlateListCommand command);

// The plate list before and after a command.
struct PlateListCounts {
  std::size_t rowsBefore = 0;
  std::size_t rowsAfter = 0;
  std::size_t tickedAfter = 0;
};

// The log line (GBK) that tells what command did.
std::string PlateListCommandReport(PlateListCommand command, const PlateListCounts& counts);

}  // namespace vk
