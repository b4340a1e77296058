#pragma once
// The plate list's results per segment, for the 统计 view: for each segment
// (a plate's characters up to its last two) how many rows are 可用, 占用,
// 逾期, 失败 and 未查; the segments with the most available plates first, the
// first few kept apart and the rest summed into one; the totals of the list.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lists/list_model.h"
#include "lists/plate_result.h"

namespace vk {

// Counts by result, in the order of kPlateResultOrder (PlateResultSlot).
using ResultCounts = std::array<std::size_t, kPlateResultOrder.size()>;

// How many segments the view shows apart; the rest are summed.
inline constexpr std::size_t kShownSegments = 30;

// The segment of a plate (GBK): its characters up to its last two (粤B12345:
// 粤B123); a plate of two characters or fewer is its own segment.
std::string_view PlateSegment(std::string_view plate);

struct SegmentCounts {
  std::string segment;  // GBK; for the rest, empty
  ResultCounts counts{};
  bool rest = false;  // the segments past the shown ones, summed
};

struct ResultStatistics {
  // Most available first (then the most rows, then the segment's text), at
  // most the shown number, then the rest (when there is any) last.
  std::vector<SegmentCounts> segments;
  std::size_t restSegments = 0;  // how many segments the rest sums
  ResultCounts totals{};
  std::size_t rows = 0;
};

// Adds up rows one at a time, then gives the statistics.
class ResultTally {
 public:
  void Add(std::string_view plate, PlateResult result);
  ResultStatistics Finish(std::size_t shownSegments = kShownSegments) const;

 private:
  std::unordered_map<std::string, ResultCounts> segments_;
  ResultCounts totals_{};
  std::size_t rows_ = 0;
};

// The statistics of the plate list as it is while they are taken, read a
// batch at a time (the window and a check keep working meanwhile).
ResultStatistics TallyPlateResults(const ListModel& plates, std::size_t shownSegments = kShownSegments);

// The totals as one line (GBK): "共N个：可用A，占用T，逾期O，失败F，未查U".
std::string ResultTotalsText(const ResultStatistics& statistics);

}  // namespace vk
