// store_bench: the work store with a million plate rows. Prints the time to
// save the whole list (one round of the writer), the file's size on disk, the
// time until the first rows and until every row is back in a list at the
// next start, what a round of a check's scattered results costs, and the
// heap the writer adds while it follows the list (it keeps no copy of it).
//
// Usage: build/release/bench/store_bench [ROWS]   (default 1000000)

#include <malloc.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/saved_lists.h"
#include "app/store_writer.h"
#include "lists/list_layouts.h"
#include "platform/sqlite/work_store_opening.h"
#include "text/encoding.h"

namespace {

using namespace vk;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

long long SizeOnDisk(const std::string& folder) {
  long long total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat status {};
    if (::stat(entry.path().c_str(), &status) == 0) total += static_cast<long long>(status.st_blocks) * 512;
  }
  return total;
}

// A list as a check leaves it: every tenth row taken, every other available,
// the rest unanswered, the dates of a filter in the notes.
void Fill(ListModel& list, int rows) {
  std::vector<ListRow> batch;
  for (int i = 0; i < rows; ++i) {
    ListRow row;
    row.texts[kPlateNumberColumn] = Gbk("京") + "A" + std::to_string(1000000 + i);
    row.texts[kNoteColumn] = "2019-05-23";
    row.checked = i % 3 == 0;
    row.value = i % 10 == 0 ? kTaken : i % 2 == 0 ? kAvailable : kNoAnswer;
    if (row.value != kNoAnswer)
      row.colours[kPlateNumberColumn] = CellColour{kBlack, row.value == kTaken ? kRed : kGreen};
    batch.push_back(std::move(row));
    if (batch.size() == 16384 || i + 1 == rows) {
      list.AppendSavedRows(batch);
      batch.clear();
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  char pattern[] = "/tmp/store-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string folder = pattern;

  ListModel list(kPlateListLayout);
  Fill(list, rows);
  {
    WorkStoreOpening opening = OpenWorkStore(folder, StoreUse::Write);
    if (!opening.store) return 1;
    StoreWriter writer;
    writer.Follow(SavedList::Plates, list);
    writer.SaveWholeList(SavedList::Plates);
    const std::size_t heapBefore = HeapInUse();
    Clock::time_point start = Clock::now();
    writer.Start(std::move(opening.store));
    writer.Flush();
    std::printf("save %d rows (one round)            %8.0f ms\n", rows, MsSince(start));
    std::printf("heap the writer added meanwhile      %8.1f KB\n",
                (static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore)) / 1024);
    // A check's results: 200 rows answered one by one, spread over the list.
    start = Clock::now();
    for (int i = 0; i < 200; ++i) list.SetValue(list.IdAt(static_cast<std::size_t>(i) * (rows / 200)), kAvailable);
    writer.Flush();
    std::printf("200 scattered results written        %8.0f ms (with the %d ms gathering)\n", MsSince(start),
                StoreWriter::kGatherMs);
    writer.Stop();
  }
  std::printf("store on disk                        %8.1f MB (%.1f bytes per row)\n", SizeOnDisk(folder) / 1e6,
              static_cast<double>(SizeOnDisk(folder)) / rows);

  WorkStoreOpening opening = OpenWorkStore(folder, StoreUse::Write);
  if (!opening.store) return 1;
  ListModel back(kPlateListLayout);
  const Clock::time_point start = Clock::now();
  double firstRowsMs = -1;
  opening.store->ReadRows(SavedList::Plates, kLoadBatchRows, [&](const std::vector<ListRow>& batch) {
    back.AppendSavedRows(batch);
    if (firstRowsMs < 0) firstRowsMs = MsSince(start);
  });
  const double loadMs = MsSince(start);
  std::printf("load: first %zu rows shown after    %8.1f ms\n", kLoadBatchRows, firstRowsMs);
  std::printf("load: every row back after           %8.0f ms (goal: 1000 ms for 1,000,000 rows)\n", loadMs);
  std::printf("rows back                            %8zu (%s)\n", back.RowCount(),
              back.RowCount() == list.RowCount() && back.RowAt(rows / 2) == list.RowAt(rows / 2) ? "same" : "DIFFERENT");
  std::filesystem::remove_all(folder);
  return 0;
}
