#pragma once
// 统计: a window beside the main window over the plate list's results per
// segment, a stacked bar each (可用 / 占用 / 逾期 / 失败 / 未查, in the list's
// colours), the segments with the most available plates first, the first
// thirty apart and the rest summed; the totals as text under the chart.
//
// The counting (lists/result_statistics.h) runs on a thread of its own, so
// the window stays responsive with a million rows; while the view is open it
// counts again when the list has changed, at most once a second, so it
// follows a running check.

#include <QDialog>
#include <QTimer>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "lists/list_model.h"
#include "lists/result_statistics.h"

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QHorizontalStackedBarSeries;
class QLabel;
class QValueAxis;

namespace vk {

class StatisticsView : public QDialog {
  Q_OBJECT

 public:
  StatisticsView(std::shared_ptr<ListModel> plates, QWidget* parent);
  ~StatisticsView() override;

  // The bar set of a result (its name is the result's name).
  QBarSet* ResultSet(PlateResult result) const { return sets_[PlateResultSlot(result)]; }
  QBarCategoryAxis* SegmentAxis() const { return segmentAxis_; }
  QLabel* Totals() const { return totals_; }

 private:
  struct Counting;  // what the counting thread hands back
  class ListWatch;  // notes that the list changed

  void CountIfChanged();
  void TakeCounts();
  void Show(const ResultStatistics& statistics);

  std::shared_ptr<ListModel> plates_;
  std::shared_ptr<Counting> counting_;
  std::unique_ptr<ListWatch> watch_;
  QTimer follow_;   // every second: count again when the list changed
  QTimer collect_;  // while counting: shows the counts once they are there
  QChartView* chartView_;
  QHorizontalStackedBarSeries* series_;
  std::array<QBarSet*, kPlateResultOrder.size()> sets_{};
  QBarCategoryAxis* segmentAxis_;
  QValueAxis* countAxis_;
  QLabel* totals_;
};

// Opens the view "统计" over the window's plate list, or brings it to the
// front when it is open.
void ShowStatisticsView(QWidget* window, const std::shared_ptr<ListModel>& plates);

}  // namespace vk
