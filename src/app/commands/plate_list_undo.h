#pragma once
// "撤销" on the plate list: gives back what the last "删除选中", "全部删除",
// "去除重复" or sort took or changed (App::PlateUndo), one level deep.

#include <string>

namespace vk {

class App;

// Undoes the last such command; the log line (GBK) that says what came back,
// or why nothing did. Run by a job that holds the plate list.
std::string UndoLastPlateListCommand(App& app);

// True while a check run hands out rows: reordering the list would take the
// rows from under it (their ids change), so sorting waits for its end.
bool CheckIsRunning(App& app);

}  // namespace vk
