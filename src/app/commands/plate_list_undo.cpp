#include "app/commands/plate_list_undo.h"

#include "app/app.h"
#include "text/encoding.h"

namespace vk {

bool CheckIsRunning(App& app) {
  const std::shared_ptr<CheckRun> run = app.CheckRuns().NewestRun();
  return run && run->IsRunning();
}

std::string UndoLastPlateListCommand(App& app) {
  PlateListUndo& undo = app.PlateUndo();
  if (undo.kept.Empty()) return Gbk("撤销：没有可以撤销的操作");
  const std::string head = Gbk("撤销") + undo.name + Gbk("：");
  if (undo.kept.IsReordering() && CheckIsRunning(app)) return head + Gbk("正在查询，查询结束后再撤销");
  const bool reordering = undo.kept.IsReordering();
  const std::size_t back = undo.kept.RemovedRows();
  if (!app.Plates().Undo(undo.kept)) {
    // Rows were removed or reordered since: what was kept no longer fits.
    undo.kept.Clear();
    return head + Gbk("号牌列表之后又有删除或排序，无法撤销");
  }
  const std::string rows = std::to_string(app.Plates().RowCount());
  if (reordering) return head + Gbk("恢复原来的顺序，共") + rows + Gbk("个号牌");
  return head + Gbk("放回") + std::to_string(back) + Gbk("个号牌，共") + rows + Gbk("个");
}

}  // namespace vk
