#pragma once
// The rows of a list, in chunks of 1024. Appending never moves a row already
// there (a vector's doubling would copy a million rows with the list's lock
// held while the window waits to paint), a chunk is one allocation instead of
// one per handful of rows, and finding the row at a position is a shift and a
// mask.

#include <cstddef>
#include <memory>
#include <vector>

#include "lists/stored_row.h"

namespace vk {

class RowStore {
 public:
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  StoredRow& operator[](std::size_t index) { return chunks_[index >> kChunkShift][index & kChunkMask]; }
  const StoredRow& operator[](std::size_t index) const { return chunks_[index >> kChunkShift][index & kChunkMask]; }

  // Adds a row at the end; may throw when memory runs out, leaving the rows as they were.
  StoredRow& Append(StoredRow&& row);
  // Keeps the first `size` rows; the rest go, with their memory.
  void Shrink(std::size_t size);

 private:
  static constexpr std::size_t kChunkShift = 10;
  static constexpr std::size_t kChunkRows = std::size_t(1) << kChunkShift;
  static constexpr std::size_t kChunkMask = kChunkRows - 1;

  std::vector<std::unique_ptr<StoredRow[]>> chunks_;  // rows past the end are empty
  std::size_t size_ = 0;
};

}  // namespace vk
