/*
 * Hands the plate view's model a function that computes a score, or its explanation for the tool
 * tip, on request.
 */
#include "platform/qt/lists/plate_score_column.h"

#include "app/app.h"
#include "filter/plate_score.h"
#include "lists/list_layouts.h"
#include "platform/qt/lists/list_views.h"

namespace vk {

void ShowPlateScores(QTableView* plates, const std::weak_ptr<App>& app) {
  ReportListModel(plates)->SetComputedColumn(kScoreViewColumn, [app](const ListRow& row, bool toolTip) -> QVariant {
    // Held weakly, so the column doesn't prolong the App's life; afterwards its cells are empty.
    const std::shared_ptr<App> a = app.lock();
    if (!a) return {};
    // Fetched per call, so replaced settings count at the next request.
    const std::shared_ptr<const Settings> settings = a->CurrentSettings();
    const std::string& plate = row.texts[kPlateNumberColumn];
    if (!toolTip) return PlateScore(plate, settings->scoreRules);
    const std::string reason = PlateScoreReasonUtf8(plate, settings->scoreRules);
    return reason.empty() ? QString::fromUtf8("没有加分或减分的规则") : QString::fromStdString(reason);
  });
}

}  // namespace vk
