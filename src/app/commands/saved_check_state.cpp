#include "app/commands/saved_check_state.h"

#include <array>
#include <string>

#include "app/app.h"
#include "lists/plate_result.h"
#include "text/encoding.h"

namespace vk {

void ShowSavedCheckState(App& app) {
  std::array<std::size_t, 5> byResult{};  // by PlateResult
  std::size_t rows = 0;
  ForEachPlateResult(app.Plates(), [&](RowId, PlateResult result) {
    ++byResult[static_cast<std::size_t>(result)];
    ++rows;
  });
  auto count = [&byResult](PlateResult result) { return std::to_string(byResult[static_cast<std::size_t>(result)]); };
  const std::size_t left = byResult[static_cast<std::size_t>(PlateResult::Unchecked)] +
                           byResult[static_cast<std::size_t>(PlateResult::Failed)];
  if (left == rows) return;  // nothing asked yet, or an empty list
  const std::size_t done = rows - left;
  MainWindowPort& window = app.Window();
  window.SetLabelText(WindowLabel::Remaining, std::to_string(left));
  window.SetLabelText(WindowLabel::Available, count(PlateResult::Available));
  window.SetCheckProgress(static_cast<int>(done), static_cast<int>(rows));
  window.SetLabelText(WindowLabel::CheckRate, Gbk("上次查询：可用") + count(PlateResult::Available) + Gbk("，占用") +
                                                  count(PlateResult::Taken) + Gbk("，逾期") + count(PlateResult::Overdue) +
                                                  Gbk("，失败") + count(PlateResult::Failed) + Gbk("，未查") +
                                                  count(PlateResult::Unchecked));
  if (left > 0)
    app.Log().AppendLogAfterOpening(Gbk("上次查询未完成：已查询") + std::to_string(done) + Gbk("个，剩余") + std::to_string(left) +
                        Gbk("个，按“开始查询”可继续"));
}

}  // namespace vk
