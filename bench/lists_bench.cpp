// lists_bench: the plate list at a million rows. Prints what a million typical
// rows add to the process's resident memory, per row; fills the list from
// 10,000 ticked segments through the filter (and again with the shapes
// "AABB,+3", which test every one of the million candidates), then times "去除重复", "删除选中"
// with half the rows ticked, "全选", "反选", colouring every row (and painting
// every cell), scoring every plate ("评分") and ordering a best-first check's
// rows, and an export, each on 1,000,000 rows, printing one line per
// figure; for the filter, the commands and the export also the longest the
// window would wait for the list meanwhile; last the process's peak memory.
//
// Usage: lists_bench [folder for the exported file]   (default: the system's temporary folder)

#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "check/check_run.h"
#include "filter/number_shapes.h"
#include "filter/plate_score.h"
#include "filter/segment_filter.h"
#include "lists/list_commands.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "platform/posix/files.h"
#include "segment_rows.h"

namespace {

using namespace vk;

constexpr int kSegments = 10000;
constexpr std::size_t kRows = 1000000;
constexpr int kProbeRuns = 20;  // as the last figure's text says
constexpr int kWaitRuns = 3;    // for the commands that change the list; as their figures' texts say

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The longest the window would wait for the list while work runs on another
// thread: a prober takes the list's lock over and over, as painting does, and
// the longest stretch of the work without a successful take is the figure. A
// prober the machine did not run for a while only makes it longer. It keeps
// only the longest stretch so far, so it may take the lock as often as it
// likes for as long as the work runs.
struct ProbedWork {
  double workMs = 0;
  double longestWaitMs = 0;
};
ProbedWork WithLockProbe(const ListModel& list, const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> started{false}, measuring{false}, done{false};
  Clock::time_point begin, last;
  Clock::duration longest{};
  std::thread prober([&] {
    while (!done) {
      list.RowCount();
      const Clock::time_point now = Clock::now();
      if (measuring) longest = std::max(longest, now - std::max(last, begin));
      last = now;
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  begin = Clock::now();
  measuring = true;
  work();
  const Clock::time_point end = Clock::now();
  done = true;
  prober.join();
  if (last < end) longest = std::max(longest, end - std::max(last, begin));
  return {std::chrono::duration<double, std::milli>(end - begin).count(),
          std::chrono::duration<double, std::milli>(longest).count()};
}

// Counts what an observer (the window) would be told.
struct NoticeCounter : ListObserver {
  std::atomic<long> notices{0};
  void ListChanged(const ListChange&) override { ++notices; }
};

// Rows reach a list in batches of this many, as from the filter or an import,
// so no copy of a million rows is ever held beside the list.
constexpr std::size_t kFillBatch = 4096;

// Appends count rows made by row(i), i = 0 … count - 1; then(firstId, rows) after each batch.
void FillInBatches(ListModel& list, std::size_t count, const std::function<ListRow(std::size_t)>& row,
                   const std::function<void(RowId, std::size_t)>& then = {}) {
  std::vector<ListRow> batch;
  for (std::size_t done = 0; done < count;) {
    batch.clear();
    for (; batch.size() < kFillBatch && done < count; ++done) batch.push_back(row(done));
    const std::size_t rows = batch.size();
    const RowId first = list.AppendRows(std::move(batch));
    if (then) then(first, rows);
  }
}

// A fresh million distinct rows, every other one ticked and Available.
void Refill(ListModel& plates) {
  plates.RemoveAllRows();
  const std::string prefix = Gbk("京");
  FillInBatches(plates, kRows, [&prefix](std::size_t i) {
    ListRow row;
    row.texts[kPlateNumberColumn] = prefix + "A" + IntToText(static_cast<long long>(1000000 + i));
    row.texts[kNoteColumn] = "2019-05-23";
    row.checked = i % 2 == 0;
    row.value = i % 2 == 0 ? kAvailable : kNoAnswer;
    return row;
  });
}

// The process's resident memory in bytes, after handing freed memory back.
double ResidentBytes() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  long size = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// What a fresh list adds to the process per row for a million typical plate
// rows: "京A" and five digits, the note "2019-05-23", every other row ticked,
// statuses and the check's colours on the plate cell. Read while the list
// still lives and after the last batch has gone, so the figure is the list's own.
double ResidentGrowthPerRow() {
  const double before = ResidentBytes();
  ListModel plates(kPlateListLayout);
  const std::string prefix = Gbk("京");
  const Colour backs[] = {kGrey, kBlue, kGreen, kRed};
  FillInBatches(
      plates, kRows,
      [&prefix](std::size_t i) {
        ListRow row;
        row.texts[kPlateNumberColumn] = prefix + "A" + IntToText(static_cast<long long>(10000 + i % 90000));
        row.texts[kNoteColumn] = "2019-05-23";
        row.checked = i % 2 == 0;
        return row;
      },
      [&](RowId first, std::size_t rows) {
        for (std::size_t i = 0; i < rows; ++i) {
          const RowId id = first + i;
          plates.SetCellColour(id, kPlateNumberColumn, kBlack, backs[id % 4], true);
          plates.SetValue(id, static_cast<int>(id % 3));
        }
      });
  return (ResidentBytes() - before) / static_cast<double>(kRows);
}

// "导出未选号牌" without the dialog: collect, write; the number of lines written.
std::size_t ExportLines(const ListModel& plates, const std::string& file) {
  const std::string text = PlateFileText(plates, PlateSelection::Available);
  if (!WriteWholeFile(file, text)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void Report(double ms, std::size_t before, std::size_t after, const char* what) {
  std::printf("%9.1f ms  %8zu -> %8zu  %s\n", ms, before, after, what);
}


void Filter(const ListModel& segments, ListModel& plates, std::string_view shapes = "") {
  static const std::string prefix = Gbk("京");
  DigitPatterns patterns = ReadDigitPatterns("", "");
  patterns.shapes = ReadShapeList(shapes).shapes;
  FilterSegmentList(segments, plates, patterns, [] { return prefix; });
}

// The longest the window would wait for the list while work runs: the least
// of a few runs' longest waits (the machine's own scheduling adds to any one),
// each run after setUp.
void ReportLockWait(const ListModel& list, const std::function<void()>& setUp, const std::function<void()>& work,
                    std::size_t before, const std::string& what) {
  double least = 0;
  std::size_t after = 0;
  for (int run = 0; run < kWaitRuns; ++run) {
    setUp();
    const double wait = WithLockProbe(list, work).longestWaitMs;
    least = run == 0 ? wait : std::min(least, wait);
    after = list.RowCount();
  }
  Report(least, before, after, (what + ": longest wait for the list's lock meanwhile, least of 3 runs").c_str());
}

// Times work after setUp, then reports the lock wait it causes.
void TimeAndProbe(const ListModel& list, const std::function<void()>& setUp, const std::function<void()>& work,
                  std::size_t before, const std::string& what) {
  setUp();
  const double ms = Milliseconds(work);
  Report(ms, before, list.RowCount(), what.c_str());
  ReportLockWait(list, setUp, work, before, what.substr(0, what.find(':')));
}

}  // namespace

int main(int argc, char* argv[]) {
  std::error_code ec;
  const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path(ec).string();
  std::printf("%9s  %8s -> %8s  %s\n", "time", "before", "after", "(rows, unless said otherwise)");
  // First, while the process has touched little memory that freeing could leave behind.
  std::printf("%9.1f B   %8zu rows      resident memory growth per row: a fresh list, typical rows\n",
              ResidentGrowthPerRow(), kRows);

  ListModel segments(kSegmentListLayout);
  ListModel plates(kPlateListLayout);
  segments.AppendRows(bench::TickedSegmentRows(kSegments));
  NoticeCounter counter;
  plates.AddObserver(&counter);
  const double ms = Milliseconds([&] { Filter(segments, plates); });
  Report(ms, 0, plates.RowCount(), "筛选号牌: filter 10000 ticked segments, no pattern");
  std::printf("%12s  %ld notices to the window while appending (batches)\n", "", counter.notices.load());
  plates.RemoveObserver(&counter);
  const std::size_t filled = plates.RowCount();
  plates.RemoveAllRows();
  const double shapedMs = Milliseconds([&] { Filter(segments, plates, "AABB,+3"); });
  Report(shapedMs, 0, plates.RowCount(), "筛选号牌: the same with the shapes \"AABB,+3\"");
  ReportLockWait(plates, [&] { plates.RemoveAllRows(); }, [&] { Filter(segments, plates); }, 0, "筛选号牌");

  TimeAndProbe(plates, [&] { plates.RemoveAllRows(); Filter(segments, plates); },
               [&] { RemoveDuplicatePlates(plates); }, filled, "去除重复: remove repeats");
  TimeAndProbe(plates, [&] { Refill(plates); }, [&] { DeleteCheckedPlates(plates); }, kRows,
               "删除选中: delete ticked rows, half ticked");
  Refill(plates);
  TimeAndProbe(plates, [] {}, [&] { SelectAllRows(plates); }, kRows, "全选: tick every row");
  TimeAndProbe(plates, [] {}, [&] { InvertChecks(plates); }, kRows, "反选: invert every tick");

  Refill(plates);
  const std::vector<RowId> ids = plates.Ids();
  double colourMs = Milliseconds([&] {
    for (RowId id : ids) plates.SetCellColour(id, kPlateNumberColumn, kBlack, Rgb(0, 255, 0), true);
  });
  Report(colourMs, kRows, plates.RowCount(), "colour column 1 of every row, by id");
  long painted = 0;
  const double paintMs = Milliseconds([&] {
    for (std::size_t i = 0; i < kRows; ++i)
      for (int column = 0; column < 3; ++column) painted += plates.PaintColours(i, column).has_value();
  });
  Report(paintMs, kRows, static_cast<std::size_t>(painted), "paint: colours of all 3 cells of every row (cells)");

  // 评分: every plate scored under the default rules (as the column, the sort
  // and a best-first check score it), then the order of a best-first run.
  std::vector<std::string> plateTexts;
  plateTexts.reserve(kRows);
  plates.ForEachRow([&plateTexts](const ListRow& row) { plateTexts.push_back(row.texts[kPlateNumberColumn]); });
  long long scoreSum = 0;
  const double scoreMs = Milliseconds([&] {
    for (const std::string& plate : plateTexts) scoreSum += PlateScore(plate, DefaultScoreRules());
  });
  Report(scoreMs, kRows, plateTexts.size(), "评分: score every plate, default rules (plates; goal <= 200 ms)");
  std::printf("%12s  %lld points in all\n", "", scoreSum);
  CheckRunEnvironment bestFirst;
  bestFirst.plates = std::shared_ptr<ListModel>(&plates, [](ListModel*) {});
  bestFirst.plateScore = [](std::string_view plate) { return PlateScore(plate, DefaultScoreRules()); };
  std::size_t ordered = 0;
  const double orderMs = Milliseconds([&] { ordered = RowsToAsk(bestFirst).size(); });
  Report(orderMs, kRows, ordered, "评分从高到低: the order a best-first check asks in (row ids)");

  const std::string file = folder + "/lists_bench_export.txt";
  std::size_t lines = 0;
  // The first export meets fresh memory for its text; later ones reuse it.
  const ProbedWork first = WithLockProbe(plates, [&] { lines = ExportLines(plates, file); });
  Report(first.workMs, kRows, lines, "导出未选号牌: export Available, collect + write (lines)");
  Report(first.longestWaitMs, kRows, lines, "导出未选号牌: longest wait for the list's lock meanwhile (lines)");
  // The machine's own scheduling adds to any single wait; the least of several
  // runs' longest waits is the list's part.
  double least = first.longestWaitMs;
  for (int run = 1; run < kProbeRuns; ++run)
    least = std::min(least, WithLockProbe(plates, [&] { ExportLines(plates, file); }).longestWaitMs);
  Report(least, kRows, lines, "导出未选号牌: the same, least of 20 runs (lines)");
  std::filesystem::remove(file, ec);

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%9.0f MB  peak resident memory of the process\n", usage.ru_maxrss / 1024.0);
  return 0;
}
