// lists_bench: the plate list at a million rows. Fills it from 10,000 ticked
// segments through the filter, then times "去除重复", "删除选中" with half the
// rows ticked, colouring every row (and painting every cell), and an export,
// each on 1,000,000 rows, printing one line per figure; for the export also the
// longest the window would wait for the list meanwhile.
//
// Usage: lists_bench [folder for the exported file]   (default: the system's temporary folder)

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "filter/segment_filter.h"
#include "lists/list_commands.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "platform/posix/files.h"

namespace {

using namespace vk;

constexpr int kSegments = 10000;
constexpr std::size_t kRows = 1000000;
constexpr int kProbeRuns = 20;  // as the last figure's text says

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The longest the window would wait for the list while work runs on another
// thread: a prober takes the list's lock over and over, as painting does, and
// the longest stretch of the work without a successful take is the figure. A
// prober the machine did not run for a while only makes it longer.
struct ProbedWork {
  double workMs = 0;
  double longestWaitMs = 0;
};
ProbedWork WithLockProbe(const ListModel& list, const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> started{false}, done{false};
  std::vector<Clock::time_point> taken;
  taken.reserve(1 << 22);
  std::thread prober([&] {
    while (!done && taken.size() < taken.capacity()) {
      list.RowCount();
      taken.push_back(Clock::now());
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  const Clock::time_point begin = Clock::now();
  work();
  const Clock::time_point end = Clock::now();
  done = true;
  prober.join();
  Clock::time_point last = begin;
  Clock::duration longest{};
  for (const Clock::time_point& at : taken) {
    if (at <= begin || at >= end) continue;
    longest = std::max(longest, at - last);
    last = at;
  }
  longest = std::max(longest, end - last);
  return {std::chrono::duration<double, std::milli>(end - begin).count(),
          std::chrono::duration<double, std::milli>(longest).count()};
}

// Counts what an observer (the window) would be told.
struct NoticeCounter : ListObserver {
  std::atomic<long> notices{0};
  void ListChanged(const ListChange&) override { ++notices; }
};

// Segments "D" + six digits, 50 apart: each overlaps its neighbour by half its
// hundred plates, so about half of what the filter appends repeats a row.
void FillSegments(ListModel& segments) {
  std::vector<ListRow> rows;
  for (int i = 0; i < kSegments; ++i) {
    ListRow row;
    row.texts[kSegmentTextColumn] = "D" + IntToText(100000 + i * 50) + " ~";
    row.texts[kReleaseDateColumn] = "2019-05-23";
    row.checked = true;
    rows.push_back(std::move(row));
  }
  segments.AppendRows(std::move(rows));
}

// A fresh million distinct rows, every other one ticked and Available.
void Refill(ListModel& plates) {
  plates.RemoveAllRows();
  const std::string prefix = Gbk("京");
  std::vector<ListRow> rows(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    rows[i].texts[kPlateNumberColumn] = prefix + "A" + IntToText(static_cast<long long>(1000000 + i));
    rows[i].texts[kNoteColumn] = "2019-05-23";
    rows[i].checked = i % 2 == 0;
    rows[i].value = i % 2 == 0 ? kAvailable : kNoAnswer;
  }
  plates.AppendRows(std::move(rows));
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

}  // namespace

int main(int argc, char* argv[]) {
  std::error_code ec;
  const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path(ec).string();
  ListModel segments(kSegmentListLayout);
  ListModel plates(kPlateListLayout);
  FillSegments(segments);

  NoticeCounter counter;
  plates.AddObserver(&counter);
  const DigitPatterns everything = ReadDigitPatterns("", "");
  const std::string prefix = Gbk("京");
  double ms = Milliseconds([&] { FilterSegmentList(segments, plates, everything, [&] { return prefix; }); });
  std::printf("%9s  %8s -> %8s  %s\n", "time", "before", "after", "(rows, unless said otherwise)");
  Report(ms, 0, plates.RowCount(), "筛选号牌: filter 10000 ticked segments, no pattern");
  std::printf("%12s  %ld notices to the window while appending (batches)\n", "", counter.notices.load());
  plates.RemoveObserver(&counter);

  const std::size_t filled = plates.RowCount();
  ms = Milliseconds([&] { RemoveDuplicatePlates(plates); });
  Report(ms, filled, plates.RowCount(), "去除重复: remove repeats");

  Refill(plates);
  ms = Milliseconds([&] { DeleteCheckedPlates(plates); });
  Report(ms, kRows, plates.RowCount(), "删除选中: delete ticked rows, half ticked");

  Refill(plates);
  const std::vector<RowId> ids = plates.Ids();
  ms = Milliseconds([&] {
    for (RowId id : ids) plates.SetCellColour(id, kPlateNumberColumn, kBlack, Rgb(0, 255, 0), true);
  });
  Report(ms, kRows, plates.RowCount(), "colour column 1 of every row, by id");
  long painted = 0;
  ms = Milliseconds([&] {
    for (std::size_t i = 0; i < kRows; ++i)
      for (int column = 0; column < 3; ++column) painted += plates.PaintColours(i, column).has_value();
  });
  Report(ms, kRows, static_cast<std::size_t>(painted), "paint: colours of all 3 cells of every row (cells)");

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
  return 0;
}
