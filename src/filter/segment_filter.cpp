#include "filter/segment_filter.h"

#include <algorithm>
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
  // One set of rows is filled again for every batch: their texts keep their
  // memory, and no row is made or destroyed per candidate.
  std::vector<ListRow> batch(kFirstAppendBatch);
  std::size_t filled = 0;
  std::size_t appended = 0;
  auto flush = [&] {
    batch.resize(filled);  // shorter only for the last batch
    plates.AppendRows(batch);
    appended += filled;
    filled = 0;
    batch.resize(std::min(2 * batch.size(), kLargestAppendBatch));
  };
  for (RowId id : segments.Ids()) {
    std::optional<ListRow> segment = segments.Row(id);
    if (!segment || !segment->checked) continue;
    for (const std::string& candidate : ExpandSegment(segment->texts[kSegmentTextColumn], patterns)) {
      ListRow& plate = batch[filled++];
      std::string& text = plate.texts[kPlateNumberColumn];
      text = currentPrefix();
      text += candidate;
      plate.texts[kNoteColumn] = segment->texts[kReleaseDateColumn];
      if (filled == batch.size()) flush();
    }
  }
  if (filled > 0) flush();
  return appended;
}

EmptyFilterReason WhyNoPlate(const ListModel& segments, const DigitPatterns& patterns) {
  std::vector<std::string> ticked;
  for (RowId id : segments.Ids())
    if (std::optional<ListRow> segment = segments.Row(id); segment && segment->checked)
      ticked.push_back(segment->texts[kSegmentTextColumn]);
  if (ticked.empty()) return EmptyFilterReason::NoTickedSegment;
  auto anyCandidate = [&ticked](const DigitPatterns& test) {
    for (const std::string& segment : ticked)
      if (!ExpandSegment(segment, test).empty()) return true;
    return false;
  };
  // Each test adds one rule of the run's back, in the order a candidate meets them.
  if (!anyCandidate({})) return EmptyFilterReason::NoCandidate;
  if (!anyCandidate({patterns.include, {}, {}})) return EmptyFilterReason::NoIncludeMatch;
  if (!anyCandidate({patterns.include, patterns.exclude, {}})) return EmptyFilterReason::AllExcluded;
  return EmptyFilterReason::NoShapeMatch;
}

}  // namespace vk
