// table_bench: "导出表格…" without the window. Fills the plate list with
// 1,000,000 rows whose results are mixed as a check leaves them (可用, 占用,
// 逾期, 失败 and 未查 in turn), then writes them as XLSX (libxlsxwriter's
// constant-memory mode) and as CSV, and prints for each the time, the file's
// size and how much the process's peak resident memory grew while it ran
// (the list itself is counted before). 统计's count of the same rows is timed
// too. The goal for the XLSX: within 10 s.
//
// Usage: table_bench [folder for the files]   (default: the system's temporary folder)
//        /usr/bin/time -v table_bench         (the whole process's peak memory as well)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "export/table_export.h"
#include "filter/plate_score.h"
#include "lists/list_layouts.h"
#include "lists/result_statistics.h"
#include "platform/posix/posix_files.h"
#include "text/encoding.h"

namespace {

using namespace vk;

constexpr std::size_t kRows = 1'000'000;

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Processor time of the process so far (user and system), in ms: on a busy
// machine the wall-clock time is also other programs' time.
double ProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Fill(ListModel& plates) {
  std::vector<ListRow> batch;
  const Colour backs[] = {kGreen, kRed, kBlue, kGrey};
  for (std::size_t i = 0; i < kRows; ++i) {
    ListRow row;
    row.texts[kPlateNumberColumn] = Gbk("粤B") + std::to_string(100000 + i % 900000).substr(1);
    row.texts[kNoteColumn] = "2019-05-23";
    row.value = i % 5 == 0 ? kAvailable : i % 5 == 1 ? kTaken : kNoAnswer;
    batch.push_back(std::move(row));
    if (batch.size() == 4096 || i + 1 == kRows) {
      const RowId first = plates.AppendRows(batch);
      for (std::size_t j = 0; j < batch.size(); ++j) {
        const std::size_t n = i + 1 - batch.size() + j;
        if (n % 5 < 4) plates.SetCellColour(first + j, kPlateNumberColumn, kBlack, backs[n % 5], true);
      }
      batch.clear();
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  ListModel plates(kPlateListLayout);
  Fill(plates);
  std::printf("table_bench: %zu rows, peak memory with the list %ld KiB\n", plates.RowCount(), PeakKib());
  PosixFiles files;
  for (const char* name : {"velkarin-table-bench.xlsx", "velkarin-table-bench.csv"}) {
    const std::string path = (folder / name).string();
    const long before = PeakKib();
    const double processorBefore = ProcessorMs();
    TableExport result;
    const double ms = Milliseconds(
        [&] { result = WriteTableFile(ListExportRows(plates, std::nullopt, DefaultScoreRules()), TableFormatOfPath(path), files, path); });
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    std::printf("%9.1f ms   goal %-10s %s: %zu rows, %llu KiB, processor %.0f ms, peak memory grew %ld KiB%s\n",
                ms, TableFormatOfPath(path) == TableFormat::Xlsx ? "<= 10000 ms" : "none", name, result.rows,
                static_cast<unsigned long long>(error ? 0 : bytes / 1024), ProcessorMs() - processorBefore,
                PeakKib() - before, result.written ? "" : " (NOT WRITTEN)");
    std::filesystem::remove(path, error);
  }
  ResultStatistics statistics;
  const double ms = Milliseconds([&] { statistics = TallyPlateResults(plates); });
  std::printf("%9.1f ms   goal %-10s 统计's count: %zu rows, %zu segments shown\n", ms, "none", statistics.rows,
              statistics.segments.size());
  return 0;
}
