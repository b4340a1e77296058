#include "filter/segment_filter.h"

#include <utility>
#include <vector>

#include "text/text_routines.h"
#include "lists/list_layouts.h"

namespace vk {

namespace {

// Large enough that a big run takes the list's lock a few thousand times, not
// a million; small enough that the first rows show at once.
constexpr std::size_t kAppendBatch = 256;

}  // namespace

std::string ProvincePrefix(std::string_view regionEntry) { return TextAfterLast(regionEntry, "-").substr(0, 2); }

std::size_t FilterSegmentList(const ListModel& segments, ListModel& plates, const DigitPatterns& patterns,
                              const std::function<std::string()>& currentPrefix) {
  std::size_t appended = 0;
  std::vector<ListRow> batch;
  auto flush = [&] {
    appended += batch.size();
    plates.AppendRows(std::exchange(batch, {}));
  };
  for (RowId id : segments.Ids()) {
    std::optional<ListRow> segment = segments.Row(id);
    if (!segment || !segment->checked) continue;
    for (std::string& candidate : ExpandSegment(segment->texts[kSegmentTextColumn], patterns)) {
      ListRow plate;
      plate.texts[kPlateNumberColumn] = currentPrefix() + candidate;
      plate.texts[kNoteColumn] = segment->texts[kReleaseDateColumn];
      batch.push_back(std::move(plate));
      if (batch.size() == kAppendBatch) flush();
    }
  }
  flush();
  return appended;
}

}  // namespace vk
