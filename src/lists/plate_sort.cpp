/*
 * Sorts a list in two phases: keys are read out of the rows and turned into an order, then the
 * list applies that order in one call. An order holds the rows' old positions in their new
 * sequence. The generation from Shape(), taken before the first read, ties the phases together:
 * ReadRows compares it after reading, and ReorderRows is given it again. A helper whose read fails
 * returns an empty order, which still goes to ReorderRows with the old generation.
 */
#include "lists/plate_sort.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

#include "lists/highest_first.h"
#include "lists/list_layouts.h"
#include "lists/plate_result.h"

namespace vk {

namespace {

constexpr std::size_t kReadBatch = 4096;

struct TextKey {
  std::string text;
  std::uint32_t at;  // the row's position, for ties
};

// Calls read for every row in list order, a batch at a time; false when the
// list lost rows or changed its order meanwhile (its generation moved).
bool ReadRows(const ListModel& plates, std::uint64_t generation, const std::function<void(const ListRow&)>& read) {
  // kNoRow both starts the walk and, when returned, ends it.
  RowId after = kNoRow;
  while ((after = plates.VisitRowsAfter(after, kReadBatch, read)) != kNoRow) {
  }
  // Checked once, after the last batch: keys gathered across a removal or reorder would stand for
  // the wrong positions.
  return plates.Shape().generation == generation;
}

std::vector<std::uint32_t> ByText(const ListModel& plates, std::uint64_t generation, int column, bool descending) {
  std::vector<TextKey> keys;
  if (!ReadRows(plates, generation, [&keys, column](const ListRow& row) {
        // The size before the push is the row's zero-based position, since rows arrive in list
        // order.
        keys.push_back({row.texts[column], static_cast<std::uint32_t>(keys.size())});
      }))
    return {};
  std::sort(keys.begin(), keys.end(), [descending](const TextKey& a, const TextKey& b) {
    // std::string compares its bytes as unsigned, so GBK lead bytes come after ASCII.
    const int order = a.text.compare(b.text);
    if (order != 0) return descending ? order > 0 : order < 0;
    // std::sort is not stable, so the position settles ties, upwards even when descending.
    return a.at < b.at;
  });
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const TextKey& key : keys) order.push_back(key.at);
  return order;
}

// Results in their order, each kind keeping its rows' order: one pass per kind.
std::vector<std::uint32_t> ByResult(const ListModel& plates, std::uint64_t generation, bool descending) {
  constexpr std::array<PlateResult, 5> kOrder = {PlateResult::Available, PlateResult::Taken, PlateResult::Overdue,
                                                 PlateResult::Failed, PlateResult::Unchecked};
  std::vector<std::uint8_t> ranks;
  if (!ReadRows(plates, generation, [&ranks, &kOrder](const ListRow& row) {
        const PlateResult result = PlateResultOf(row);
        // The rank is the result's index in kOrder. A result absent from kOrder would get rank 5,
        // match no pass below and drop out of the order.
        ranks.push_back(static_cast<std::uint8_t>(std::find(kOrder.begin(), kOrder.end(), result) - kOrder.begin()));
      }))
    return {};
  std::vector<std::uint32_t> order;
  order.reserve(ranks.size());
  for (std::size_t k = 0; k < kOrder.size(); ++k) {
    // Descending takes rank 4 first and rank 0 last, while the inner loop still runs upwards, so
    // equal results are not reversed.
    const std::uint8_t rank = static_cast<std::uint8_t>(descending ? kOrder.size() - 1 - k : k);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      if (ranks[i] == rank) order.push_back(static_cast<std::uint32_t>(i));
    }
  }
  return order;
}

std::vector<std::uint32_t> ByNumber(std::size_t rows, bool descending) {
  std::vector<std::uint32_t> order(rows);
  std::iota(order.begin(), order.end(), 0u);
  if (descending) std::reverse(order.begin(), order.end());
  return order;
}

std::vector<std::uint32_t> ByScore(const ListModel& plates, std::uint64_t generation, const PlateScorer& score,
                                   bool ascending) {
  std::vector<int> keys;
  if (!ReadRows(plates, generation, [&keys, &score, ascending](const ListRow& row) {
        const int points = score(row.texts[kPlateNumberColumn]);
        // Negating makes the lowest score the highest key: 30 and 10 become -30 and -10, and 10
        // comes first.
        keys.push_back(ascending ? -points : points);
      }))
    return {};
  return HighestFirst(keys);
}

// Rows appended while the rows were read are left out; they stay at the end.
bool Reorder(ListModel& plates, const ListShape& shape, std::vector<std::uint32_t> order, ListUndo* undo) {
  // With rowCount 3, an order of 4, 1, 0, 3, 2 becomes 1, 0, 2.
  std::erase_if(order, [&shape](std::uint32_t at) { return at >= shape.rowCount; });
  return plates.ReorderRows(order, shape.generation, undo);
}

}  // namespace

bool SortPlatesByScore(ListModel& plates, const PlateScorer& score, bool ascending, ListUndo* undo) {
  const ListShape shape = plates.Shape();
  return Reorder(plates, shape, ByScore(plates, shape.generation, score, ascending), undo);
}

bool SortPlates(ListModel& plates, PlateSortKey key, bool descending, ListUndo* undo) {
  const ListShape shape = plates.Shape();
  std::vector<std::uint32_t> order;
  switch (key) {
    case PlateSortKey::Number: order = ByNumber(shape.rowCount, descending); break;
    case PlateSortKey::Plate: order = ByText(plates, shape.generation, kPlateNumberColumn, descending); break;
    case PlateSortKey::Note: order = ByText(plates, shape.generation, kNoteColumn, descending); break;
    case PlateSortKey::Result: order = ByResult(plates, shape.generation, descending); break;
  }
  return Reorder(plates, shape, std::move(order), undo);
}

}  // namespace vk
