#include "filter/segment_filter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "text/text_routines.h"
#include "lists/list_layouts.h"

namespace vk {

namespace {

// The first batch is small, so the first rows show at once; each next one is
// twice as large up to the largest, so a run of a million rows takes the
// list's lock (and tells the window) about seventy times, each time briefly.
constexpr std::size_t kFirstAppendBatch = 256;
constexpr std::size_t kLargestAppendBatch = 16384;

}  // namespace

std::string ProvincePrefix(std::string_view regionEntry) { return TextAfterLast(regionEntry, "-").substr(0, 2); }

std::size_t FilterSegmentList(const ListModel& segments, ListModel& plates, const DigitPatterns& patterns,
                              const std::function<std::string()>& currentPrefix) {
  std::size_t appended = 0;
  std::size_t batchSize = kFirstAppendBatch;
  std::vector<ListRow> batch;
  auto flush = [&] {
    appended += batch.size();
    plates.AppendRows(std::exchange(batch, {}));
    batchSize = std::min(batchSize * 2, kLargestAppendBatch);
    batch.reserve(batchSize);
  };
  batch.reserve(batchSize);
  for (RowId id : segments.Ids()) {
    std::optional<ListRow> segment = segments.Row(id);
    if (!segment || !segment->checked) continue;
    for (const std::string& candidate : ExpandSegment(segment->texts[kSegmentTextColumn], patterns)) {
      ListRow& plate = batch.emplace_back();
      std::string& text = plate.texts[kPlateNumberColumn];
      text = currentPrefix();
      text += candidate;
      plate.texts[kNoteColumn] = segment->texts[kReleaseDateColumn];
      if (batch.size() == batchSize) flush();
    }
  }
  flush();
  return appended;
}

}  // namespace vk
