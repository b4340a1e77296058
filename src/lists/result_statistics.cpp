/*
 * Counts rows by segment and result in a hash map, then turns the counts into a sorted and
 * shortened list. TallyPlateResults feeds the list's rows to ResultTally::Add batch by batch, and
 * Finish copies, sorts and folds what was gathered. Finish leaves the tally unchanged, so adding
 * may go on after it.
 */
#include "lists/result_statistics.h"

#include <algorithm>
#include <numeric>

#include "lists/list_layouts.h"
#include "text/encoding.h"

namespace vk {

namespace {

constexpr std::size_t kBatch = 4096;

std::size_t Sum(const ResultCounts& counts) { return std::accumulate(counts.begin(), counts.end(), std::size_t{0}); }

bool ShownBefore(const SegmentCounts& a, const SegmentCounts& b) {
  const std::size_t available = PlateResultSlot(PlateResult::Available);
  if (a.counts[available] != b.counts[available]) return a.counts[available] > b.counts[available];
  if (Sum(a.counts) != Sum(b.counts)) return Sum(a.counts) > Sum(b.counts);
  // Segments are unique keys of the map, so this last comparison leaves no ties and the map's
  // iteration order never shows.
  return a.segment < b.segment;
}

}  // namespace

std::string_view PlateSegment(std::string_view plate) {
  // Where each of the last two characters starts (a GBK pair is one character).
  std::size_t last = std::string_view::npos, beforeLast = std::string_view::npos;
  std::size_t characters = 0;
  // Walks from the front because a GBK trail byte can look like ASCII when met from the back. For
  // 粤B12345 the characters start at 0, 2, 3, 4, 5, 6 and 7, so beforeLast ends at 6 and six bytes
  // remain: 粤B123.
  for (std::size_t at = 0; at < plate.size(); ++characters) {
    beforeLast = last;
    last = at;
    const std::size_t pair = GbkPairLength(plate.substr(at));
    // A byte that starts no pair counts as one character, which also keeps the loop moving.
    at += pair ? pair : 1;
  }
  if (characters <= 2) return plate;
  return plate.substr(0, beforeLast);
}

void ResultTally::Add(std::string_view plate, PlateResult result) {
  const std::size_t slot = PlateResultSlot(result);
  const std::string_view segment = PlateSegment(plate);
  auto it = segments_.find(std::string(segment));
  if (it == segments_.end()) it = segments_.emplace(std::string(segment), ResultCounts{}).first;
  ++it->second[slot];
  ++totals_[slot];
  ++rows_;
}

ResultStatistics ResultTally::Finish(std::size_t shownSegments) const {
  ResultStatistics statistics;
  statistics.totals = totals_;
  statistics.rows = rows_;
  std::vector<SegmentCounts>& all = statistics.segments;
  all.reserve(segments_.size());
  for (const auto& [segment, counts] : segments_) all.push_back({segment, counts, false});
  std::sort(all.begin(), all.end(), ShownBefore);
  if (all.size() > shownSegments) {
    // The flag, not the empty text, marks the rest: an empty plate has an empty segment too.
    SegmentCounts rest{std::string(), ResultCounts{}, true};
    for (std::size_t i = shownSegments; i < all.size(); ++i)
      for (std::size_t slot = 0; slot < rest.counts.size(); ++slot) rest.counts[slot] += all[i].counts[slot];
    // Taken before the resize: 32 segments with 30 shown give 2 here and 31 entries in the end.
    statistics.restSegments = all.size() - shownSegments;
    all.resize(shownSegments);
    all.push_back(std::move(rest));
  }
  return statistics;
}

ResultStatistics TallyPlateResults(const ListModel& plates, std::size_t shownSegments) {
  ResultTally tally;
  RowId after = kNoRow;
  const auto add = [&tally](const ListRow& row) { tally.Add(row.texts[kPlateNumberColumn], PlateResultOf(row)); };
  while ((after = plates.VisitRowsAfter(after, kBatch, add)) != kNoRow) {
  }
  return tally.Finish(shownSegments);
}

std::string ResultTotalsText(const ResultStatistics& statistics) {
  std::string text = Gbk("共") + std::to_string(statistics.rows) + Gbk("个：");
  for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot) {
    if (slot > 0) text += Gbk("，");
    text += PlateResultName(kPlateResultOrder[slot]) + std::to_string(statistics.totals[slot]);
  }
  return text;
}

}  // namespace vk
