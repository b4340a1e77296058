// window_bench: the list commands on a million rows in the real main window,
// with its real list views, started as the window tests start it. For each
// command it prints the time from the click until the command is done and
// the view shows the new list (its row count and the cells that changed are
// right, and the view has taken in the model's last change notice), and the
// longest time the window's event loop went without a turn meanwhile (a 1 ms
// timer stamps every turn). Each figure has its goal beside it.
//
// Between them, "导出表格…" writes the coloured million rows as XLSX and CSV,
// and "统计" counts them and follows a run that colours them all again (grey,
// then green and red as before).
//
// Last, the window is closed and made again on the same data folder, as the
// next start of the program: the time until the million saved rows are shown.
//
// Everything the program writes goes to a scratch folder of this run (home,
// settings, data, exports), removed at the end. The file dialog is answered
// by a stand-in, the notices by the window tests' helper.
//
// Usage: xvfb-run -a build/release/bench/window_bench
//        (without a display it falls back to Qt's offscreen platform)

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "fakes/fake_ports.h"
#include "gui_test_support.h"
#include "filter/plate_score.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "platform/posix/files.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/lists/statistics_view.h"
#include "platform/qt/lists/plate_score_column.h"
#include "platform/qt/qt_text.h"
#include "segment_rows.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace {

using namespace vk;

constexpr int kSegments = 10000;
constexpr int kRows = 1'000'000;
constexpr qint64 kLimitMs = 180'000;  // a command not done by then is reported as such

// Points every folder the program or Qt might write to into the scratch folder.
void UseScratchHome(const QString& scratch) {
  const char* const kFolders[][2] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "config"},
                                     {"XDG_DATA_HOME", "data"},  {"XDG_CACHE_HOME", "cache"},
                                     {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, folder] : kFolders) {
    const QString path = scratch + "/" + folder;
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(variable, path.toLocal8Bit());
  }
}

// Stamps every turn of the window's event loop and runs the loop until a
// command is done and shown.
class TurnWatch : public QObject {
 public:
  struct Figures {
    double doneMs = -1;  // -1: not done within kLimitMs
    double longestTurnMs = 0;
  };

  TurnWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    clock_.start();
  }

  // The change notices of view's model: the view has caught up with a change
  // at the first turn after its notice (a repaint the notice asked for comes
  // before that turn).
  void Watch(QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    const auto noticed = [this] { noticePending_ = true; };
    connect(model, &QAbstractItemModel::modelReset, this, noticed);
    connect(model, &QAbstractItemModel::rowsInserted, this, noticed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, noticed);
    connect(model, &QAbstractItemModel::dataChanged, this, noticed);
  }

  // Calls start (the click), then turns the event loop until done() holds.
  // With inView, the watched view must also have caught up: done() holds and
  // the view has had no change notice for longer than its models gather
  // changes; the command was done and shown at the later of the first turn
  // done() held and the turn after the last notice.
  Figures Measure(const std::function<void()>& start, const std::function<bool()>& done, bool inView) {
    done_ = done;
    inView_ = inView;
    finished_ = false;
    begin_ = last_ = clock_.nsecsElapsed();
    caughtUp_ = begin_;
    rightSince_ = doneAt_ = -1;
    longest_ = 0;
    measuring_ = true;
    timer_.start();
    start();
    if (!finished_) loop_.exec();
    timer_.stop();
    measuring_ = false;
    done_ = nullptr;
    return {doneAt_ < 0 ? -1 : (doneAt_ - begin_) / 1e6, longest_ / 1e6};
  }

 private:
  static constexpr qint64 kQuietNs = 120'000'000;  // over twice the models' 50 ms between updates

  void Tick() {
    const qint64 now = clock_.nsecsElapsed();
    if (noticePending_) {
      noticePending_ = false;
      caughtUp_ = now;
    }
    if (!measuring_ || finished_) return;
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    if (!done_()) {
      rightSince_ = -1;
      if (now - begin_ < kLimitMs * 1'000'000) return;
    } else {
      if (rightSince_ < 0) rightSince_ = now;
      const qint64 shown = inView_ ? std::max(rightSince_, caughtUp_) : rightSince_;
      if (inView_ && now - shown < kQuietNs) return;
      doneAt_ = shown;
    }
    finished_ = true;
    loop_.quit();
  }

  QTimer timer_;
  QElapsedTimer clock_;
  QEventLoop loop_;
  std::function<bool()> done_;
  bool inView_ = false, measuring_ = false, finished_ = false, noticePending_ = false;
  qint64 begin_ = 0, last_ = 0, longest_ = 0, caughtUp_ = 0, rightSince_ = -1, doneAt_ = -1;
};

void Print(const std::string& what, double ms, const char* goal) {
  if (ms < 0) std::printf("%12s   goal %-10s %s (not done within %lld s)\n", "-", goal, what.c_str(), kLimitMs / 1000);
  else std::printf("%9.1f ms   goal %-10s %s\n", ms, goal, what.c_str());
  std::fflush(stdout);
}

void Report(const std::string& command, const TurnWatch::Figures& f, const char* doneGoal = "none") {
  Print(command + ": done and shown", f.doneMs, doneGoal);
  Print(command + ": longest time without a turn of the event loop", f.longestTurnMs, "<= 100 ms");
}

ListRow PlateRow(const std::string& plate, bool checked, int status) {
  ListRow row;
  row.texts[kPlateNumberColumn] = plate;
  row.texts[kNoteColumn] = "2019-05-23";
  row.checked = checked;
  row.value = status;
  return row;
}

std::string NthPlate(int i) { return Gbk("京") + "A" + IntToText(1000000 + i); }

class Bench {
 public:
  Bench(test::TestWindow& testWindow, const QString& scratch)
      : window_(testWindow.Window()), app_(testWindow.TheApp()), scratch_(scratch) {
    plates_ = window_->PlateList();
    watch_.Watch(plates_);
    dialog_ = std::make_shared<test::FakeFileDialog>();
    app_.SetFileDialog(dialog_);
  }

  void Run() {
    Filter();
    RemoveRepeats();
    Refill(true);
    Export("导出号牌 (导出未选号牌 button, Available)", PlateSelection::Available, nullptr);
    Export("导出失败号码", PlateSelection::Failed, "导出失败号码");
    Export("导出选中", PlateSelection::Checked, "导出选中");
    DeleteTicked();
    Refill(false);
    DeleteAll();
    Import();
    TickAll();
    Invert();
    Colour();
    TableExports();
    Statistics();
    ViewFilter();
    FindAbsentPlate();
    Sort();
  }

 private:
  // The plate list's commands can be given (no long command holds the list).
  bool PlateCommandsFree() {
    for (const char* item : PlateMenuItems())
      if (!MenuItem(window_->PlateMenu(), item)->isEnabled()) return false;
    return window_->Button("超级按钮_导出号牌")->isEnabled();
  }
  int ShownRows() { return plates_->model()->rowCount(); }
  QVariant Cell(int row, int column, int role = Qt::DisplayRole) {
    return plates_->model()->index(row, column).data(role);
  }
  bool Ticked(int row) { return Cell(row, 0, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; }
  bool LogHas(const char* text) { return window_->LogBox()->toPlainText().contains(QString::fromUtf8(text)); }
  void Trigger(const char* item) { MenuItem(window_->PlateMenu(), item)->trigger(); }

  // The view shows rows rows, the last numbered rows.
  bool ShowsRows(int rows) {
    return ShownRows() == rows && (rows == 0 || Cell(rows - 1, kRowNumberColumn).toString() == QString::number(rows));
  }

  // Untimed: waits until the window shows what a direct change of the list made.
  void Settle(const std::function<bool()>& done) {
    const TurnWatch::Figures f = watch_.Measure([] {}, done, false);
    if (f.doneMs < 0) std::printf("(setup did not settle)\n");
  }

  void Filter() {
    app_.Segments().AppendRows(bench::TickedSegmentRows(kSegments));
    test::Named<QLineEdit>(window_, "编辑框1")->clear();
    test::Named<QLineEdit>(window_, "编辑框2")->clear();
    Settle([this] {
      return window_->SegmentList()->model()->rowCount() == kSegments && window_->RegionBox()->count() > 40;
    });
    window_->RegionBox()->setCurrentIndex(40);
    test::ShowPage(window_, 1);

    test::Notice notice;
    test::ExpectNotice(notice);
    const auto f = watch_.Measure([this] { window_->Button("超级按钮_筛选号牌")->click(); },
                                  [&] { return notice.seen && ShowsRows(kRows) && PlateCommandsFree(); }, true);
    Report("筛选号牌 10,000 segments -> 1,000,000 rows", f, "<= 1000 ms");
  }

  void RemoveRepeats() {
    std::unordered_set<std::string> distinct;
    app_.Plates().ForEachRow([&](const ListRow& row) {
      distinct.insert(row.texts[kPlateNumberColumn] + "|" + row.texts[kNoteColumn]);
    });
    const int left = static_cast<int>(distinct.size());
    const auto f = watch_.Measure([this] { Trigger("去除重复"); },
                                  [&] { return ShowsRows(left) && PlateCommandsFree(); }, true);
    Report("去除重复 1,000,000 -> " + std::to_string(left) + " rows", f, "<= 500 ms");
  }

  // A fresh million rows, every other one ticked; results cycle through
  // available, taken and none, when withResults.
  void Refill(bool withResults) {
    ListModel& plates = app_.Plates();
    plates.RemoveAllRows();
    plates.ClearCellColours();
    std::vector<ListRow> rows;
    rows.reserve(kRows);
    const int statuses[] = {kAvailable, kTaken, kNoAnswer};
    for (int i = 0; i < kRows; ++i) rows.push_back(PlateRow(NthPlate(i), i % 2 == 0, withResults ? statuses[i % 3] : kNoAnswer));
    plates.AppendRows(std::move(rows));
    Settle([this] { return ShowsRows(kRows); });
  }

  void Export(const std::string& what, PlateSelection selection, const char* item) {
    const QString file = scratch_ + QString("/export-%1.txt").arg(static_cast<int>(selection));
    dialog_->answer = file.toStdString();
    test::Notice notice;
    test::ExpectNotice(notice);
    const auto f = watch_.Measure(
        [&] {
          if (item) Trigger(item);
          else window_->Button("超级按钮_导出号牌")->click();
        },
        [&] { return notice.seen && PlateCommandsFree(); }, false);
    std::string bytes;
    ReadWholeFile(file.toStdString(), bytes);
    Report(what + ", " + std::to_string(std::count(bytes.begin(), bytes.end(), '\n')) + " lines", f);
  }

  void DeleteTicked() {
    const auto f = watch_.Measure([this] { Trigger("删除选中"); },
                                  [&] { return ShowsRows(kRows / 2) && PlateCommandsFree(); }, true);
    Report("删除选中 1,000,000 rows, half ticked", f);
  }

  void DeleteAll() {
    const auto f = watch_.Measure([this] { Trigger("全部删除"); },
                                  [&] { return ShowsRows(0) && PlateCommandsFree(); }, true);
    Report("全部删除 1,000,000 rows", f);
  }

  void Import() {
    std::string text;
    for (int i = 0; i < kRows; ++i) text += NthPlate(i) + "\r\n";
    const QString file = scratch_ + "/import.txt";
    WriteWholeFile(file.toStdString(), text);
    dialog_->answer = file.toStdString();
    const QString lastPlate = FromGbk(NthPlate(kRows - 1));
    const auto f = watch_.Measure([this] { Trigger("导入号码[一行一个]"); },
                                  [&] {
                                    return ShowsRows(kRows) && Cell(kRows - 1, kPlateNumberColumn).toString() == lastPlate &&
                                           LogHas("导入完成：新增1000000个号牌") && PlateCommandsFree();
                                  },
                                  true);
    Report("导入 1,000,000 lines", f);
  }

  void TickAll() {
    const auto f = watch_.Measure([this] { Trigger("全选"); },
                                  [&] { return Ticked(0) && Ticked(kRows - 1) && PlateCommandsFree(); }, true);
    Report("全选 1,000,000 rows", f);
  }

  void Invert() {
    const auto f = watch_.Measure([this] { Trigger("反选"); },
                                  [&] { return !Ticked(0) && !Ticked(kRows - 1) && PlateCommandsFree(); }, true);
    Report("反选 1,000,000 rows", f);
  }

  // A check run's colouring at full speed: a worker turns every row grey, then
  // green or red, and sets its result, by id, as fast as the list takes it.
  void Colour() {
    ListModel& plates = app_.Plates();
    const std::vector<RowId> ids = plates.Ids();
    std::atomic<bool> painted{false};
    std::thread worker;
    const QColor lastColour = ids.size() % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0);
    const auto f = watch_.Measure(
        [&] {
          worker = std::thread([&] {
            plates.ClearCellColours();
            plates.SetAllValues(kNoAnswer);
            for (std::size_t i = 0; i < ids.size(); ++i) {
              plates.SetCellColour(ids[i], kPlateNumberColumn, kBlack, kGrey, true);
              const bool available = i % 2 == 0;
              plates.SetCellColour(ids[i], kPlateNumberColumn, kBlack, available ? kGreen : kRed, true);
              plates.SetValue(ids[i], available ? kAvailable : kTaken);
            }
            painted = true;
          });
        },
        [&] {
          return painted && Cell(kRows - 1, kPlateNumberColumn, Qt::BackgroundRole).value<QBrush>().color() == lastColour;
        },
        true);
    worker.join();
    Report("check colouring, 1,000,000 rows grey then green/red", f);
  }

  // "导出表格…" of the coloured million rows, XLSX and CSV, on a worker.
  void TableExports() {
    for (const char* name : {"table.xlsx", "table.csv"}) {
      const QString file = scratch_ + "/" + name;
      dialog_->answer = file.toStdString();
      test::Notice notice;
      test::ExpectNotice(notice);
      const auto f = watch_.Measure([this] { Trigger("导出表格…"); },
                                    [&] { return notice.seen && PlateCommandsFree(); }, false);
      Report(std::string("导出表格… ") + name + ", 1,000,000 rows, " +
                 std::to_string(QFileInfo(file).size() / 1024) + " KiB",
             f, "<= 10000 ms");
    }
  }

  // "统计" opened on the million coloured rows (counted on a thread of its
  // own), then following a run that paints every row grey and then red.
  void Statistics() {
    StatisticsView* view = nullptr;
    const auto counted = [&](const char* part) {
      view = window_->findChild<StatisticsView*>(QString::fromUtf8("统计"));
      return view && view->Totals()->text().contains(QString::fromUtf8(part));
    };
    auto f = watch_.Measure([this] { Trigger("统计"); }, [&] { return counted("共1000000个号牌"); }, false);
    Report("统计 opened, 1,000,000 rows counted and drawn", f, "none");
    // A run over the list: every row grey first, then green and red again as before.
    ListModel& plates = app_.Plates();
    const std::vector<RowId> ids = plates.Ids();
    const auto follow = [&](const std::string& what, const std::function<void()>& paint, const char* shown) {
      std::thread worker;
      const auto g = watch_.Measure([&] { worker = std::thread(paint); }, [&] { return counted(shown); }, false);
      worker.join();
      Report("统计 following " + what + " (counted again each second)", g, "none");
    };
    follow("1,000,000 rows turned grey", [&] {
      plates.SetAllValues(kNoAnswer);
      for (RowId id : ids) plates.SetCellColour(id, kPlateNumberColumn, kBlack, kGrey, true);
    }, "失败 1000000");
    follow("1,000,000 rows turned green and red", [&] {
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const bool available = i % 2 == 0;
        plates.SetCellColour(ids[i], kPlateNumberColumn, kBlack, available ? kGreen : kRed, true);
        plates.SetValue(ids[i], available ? kAvailable : kTaken);
      }
    }, "可用 500000");
    view->close();
    QApplication::processEvents();
  }

  // The view filter over the coloured list (every other row 可用, the rest
  // 占用): the time from picking an entry until the view shows its rows.
  void ViewFilter() {
    test::ShowPage(window_, 2);
    auto* model = ReportListModel(window_->PlateList());
    const struct {
      int entry;
      int rows;
      const char* what;
    } views[] = {{1, (kRows + 1) / 2, "可用"}, {2, kRows / 2, "占用"}, {4, 0, "失败"}, {0, kRows, "全部"}};
    for (const auto& view : views) {
      const auto f = watch_.Measure([&] { window_->ViewFilterBox()->setCurrentIndex(view.entry); },
                                    [&] { return !model->LookingThroughRows() && ShownRows() == view.rows; }, true);
      Report(std::string("view filter ") + view.what + ", 1,000,000 rows", f);
    }
  }

  // Ctrl+F with a text no plate holds: every row is looked at once.
  void FindAbsentPlate() {
    const QString nothing = QString::fromUtf8("没有找到");
    window_->FindBar()->show();
    const auto f = watch_.Measure([&] { window_->FindEdit()->setText(QStringLiteral("ZZ9")); },
                                  [&] { return window_->FindNote()->text().startsWith(nothing); }, false);
    Report("find a plate no row holds, 1,000,000 rows", f);
  }

  // Header clicks and the menu's "按结果排序" on the million coloured rows,
  // then "撤销" of the last sort.
  void Sort() {
    QHeaderView* header = window_->PlateList()->horizontalHeader();
    const QString first = FromGbk(NthPlate(0)), last = FromGbk(NthPlate(kRows - 1));
    auto firstPlate = [this] { return Cell(0, kPlateNumberColumn).toString(); };
    auto sortBy = [&](const std::string& what, const std::function<void()>& start, const std::function<bool()>& sorted) {
      const auto f = watch_.Measure(start, [&] { return LogHas("排序：") && sorted() && PlateCommandsFree(); }, true);
      window_->LogBox()->clear();
      Report(what, f, "<= 1000 ms");
    };
    window_->LogBox()->clear();
    sortBy("排序 1,000,000 rows by 号牌, ascending (in that order already)",
           [&] { emit header->sectionClicked(kPlateNumberColumn); }, [&] { return firstPlate() == first; });
    sortBy("排序 1,000,000 rows by 号牌, descending (header clicked again)",
           [&] { emit header->sectionClicked(kPlateNumberColumn); }, [&] { return firstPlate() == last; });
    sortBy("排序 1,000,000 rows by result (按结果排序), half green half red", [this] { Trigger("按结果排序"); },
           [&] { return Cell(kRows - 1, kPlateNumberColumn, Qt::BackgroundRole).value<QBrush>().color() == QColor(255, 0, 0) &&
                        Cell(0, kPlateNumberColumn, Qt::BackgroundRole).value<QBrush>().color() == QColor(0, 255, 0); });
    sortBy("撤销 of that sort, 1,000,000 rows", [this] { Trigger("撤销"); }, [&] { return firstPlate() == last; });
    // 评分: the highest-scored plate first (its score computed from the plate for every row).
    const int best = BestScore();
    sortBy("排序 1,000,000 rows by 评分, highest first (header clicked)",
           [&] { emit header->sectionClicked(kScoreViewColumn); },
           [&] { return LogHas("按评分从高到低") && Cell(0, kScoreViewColumn).toInt() == best; });
    sortBy("撤销 of the sort by 评分, 1,000,000 rows", [this] { Trigger("撤销"); }, [&] { return firstPlate() == last; });
  }

  // The highest score of any plate of the list, under the settings' rules.
  int BestScore() const {
    const ScoreRules rules = app_.CurrentSettings()->scoreRules;
    int best = INT_MIN;
    app_.Plates().ForEachRow(
        [&](const ListRow& row) { best = std::max(best, PlateScore(row.texts[kPlateNumberColumn], rules)); });
    return best;
  }

  MainWindow* window_;
  App& app_;
  QString scratch_;
  QAbstractItemView* plates_;
  TurnWatch watch_;
  std::shared_ptr<test::FakeFileDialog> dialog_;
};

// The next start on the list the bench left in the store: from the moment
// the window is about to be made until its plate list shows every saved row
// (the last one numbered and with its plate) and can be used again; the
// longest stall is counted from when the window is up.
void MeasureSavedListLoad(const QString& scratch, const QString& data, int rows, const QString& lastPlate) {
  QElapsedTimer sinceWindow;
  test::TestWindow next;
  const bool opened = next.Open([&](QtFrontEnd& frontEnd) {
    frontEnd.SetDataFolder(data.toStdString());
    frontEnd.SetSettingsPath((scratch + "/settings.json").toStdString());
    sinceWindow.start();
  });
  if (!opened) {
    std::printf("the next start's window did not come up\n");
    return;
  }
  const double upMs = static_cast<double>(sinceWindow.nsecsElapsed()) / 1e6;
  QAbstractItemView* plates = next.Window()->PlateList();
  TurnWatch watch;
  watch.Watch(plates);
  const auto f = watch.Measure([] {}, [&] {
    const QAbstractItemModel* model = plates->model();
    return plates->isEnabled() && model->rowCount() == rows &&
           model->index(rows - 1, kRowNumberColumn).data().toString() == QString::number(rows) &&
           model->index(rows - 1, kPlateNumberColumn).data().toString() == lastPlate;
  }, true);
  Report("next start: the saved list of " + std::to_string(rows) + " rows shown from the window's making",
         {f.doneMs < 0 ? -1 : upMs + f.doneMs, f.longestTurnMs}, "<= 1000 ms");
  next.Close();
}

}  // namespace

int main(int argc, char* argv[]) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) return 1;
  UseScratchHome(scratch.path());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ConfigureBrowserEngine();
  QApplication application(argc, argv);
  InstallChineseTranslations();

  test::TestWindow window;
  const QString data = scratch.path() + "/program-data";
  const bool opened = window.Open([&](QtFrontEnd& frontEnd) {
    frontEnd.SetDataFolder(data.toStdString());
    frontEnd.SetSettingsPath((scratch.path() + "/settings.json").toStdString());
  });
  if (!opened) {
    std::fprintf(stderr, "the main window did not come up\n");
    return 1;
  }
  std::printf("window_bench: %d rows, list view %s, platform %s\n", kRows,
              window.Window()->PlateList()->metaObject()->className(), qPrintable(QApplication::platformName()));
  Bench bench(window, scratch.path());
  bench.Run();
  // The list as the bench left it is what the next start must show.
  ListModel& plates = window.TheApp().Plates();
  const int rows = static_cast<int>(plates.RowCount());
  const QString lastPlate = FromGbk(plates.RowAt(plates.RowCount() - 1)->texts[kPlateNumberColumn]);
  QElapsedTimer closing;
  closing.start();
  window.Close();
  Print("closing the window, what the store still lacked written", static_cast<double>(closing.nsecsElapsed()) / 1e6, "none");
  MeasureSavedListLoad(scratch.path(), data, rows, lastPlate);
  return 0;
}
