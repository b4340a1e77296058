// repaint_bench: how long one repaint of the plate list takes, with ordinary
// rows and with a row whose cell holds a 5,000,000-character line (what an
// import of a broken file could once put there). Paints the real list view,
// skinned as the program shows it, off screen; prints the median and the
// slowest of the repaints for each case. Target: under 20 ms for both.
//
// Usage: repaint_bench [repaints per case]   (default 50)

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lists/list_layouts.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/window/qt_skin.h"
#include "text/encoding.h"

namespace {

using namespace vk;

constexpr std::size_t kRows = 100000;

std::shared_ptr<ListModel> PlateList(std::size_t longCellRow, std::size_t longCellLength) {
  auto list = std::make_shared<ListModel>(kPlateListLayout);
  std::vector<ListRow> rows(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    rows[i].texts[kPlateNumberColumn] = Gbk("粤B") + std::to_string(10000 + i % 90000);
    rows[i].texts[kNoteColumn] = "2019-05-23";
  }
  if (longCellLength > 0) rows[longCellRow].texts[kNoteColumn] = std::string(longCellLength, '8');
  list->AppendRows(std::move(rows));
  return list;
}

// Milliseconds of each repaint of the view's visible rows.
std::vector<double> RepaintTimes(QTableView& view, int repaints) {
  std::vector<double> times;
  for (int i = 0; i < repaints; ++i) {
    QElapsedTimer clock;
    clock.start();
    view.viewport()->repaint();
    times.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times;
}

void Report(const char* what, const std::vector<double>& times) {
  std::printf("%-48s median %7.2f ms   slowest %7.2f ms   (%zu repaints)\n", what, times[times.size() / 2],
              times.back(), times.size());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  QtSkin skin;
  skin.AttachSkin();

  QTableView* view = CreateReportList(nullptr, PlateListColumns());
  view->resize(440, 336);
  FitNumberColumn(view, kWidestRowNumber);
  view->show();

  ShowListInView(view, PlateList(0, 0));
  application.processEvents();
  Report("ordinary rows", RepaintTimes(*view, repaints));

  // The long cell sits in the top row, so every repaint has it in view.
  ShowListInView(view, PlateList(0, 5'000'000));
  application.processEvents();
  Report("a visible cell of 5,000,000 characters", RepaintTimes(*view, repaints));

  delete view;
  return 0;
}
