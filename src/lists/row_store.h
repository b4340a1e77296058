#pragma once
// The rows of a list, in chunks of 2 MiB (43,690 rows), each one huge page
// where the system offers them (LargeArray). Appending never moves a row of a
// full chunk (a vector's doubling would copy a million rows with the list's
// lock held while the window waits to paint), a chunk is one allocation
// instead of one per handful of rows, and finding the row at a position is a
// multiplication and a shift. Only a list's first chunk grows, doubling from
// 1,024 rows, so a list of a few rows (the segments of one region) does not
// take 2 MiB: moving at most one chunk's rows costs a fraction of a
// millisecond.

#include <cstddef>
#include <utility>
#include <vector>

#include "lists/large_array.h"
#include "lists/stored_row.h"

namespace vk {

class RowStore {
 public:
  RowStore() = default;
  RowStore(RowStore&& other) noexcept : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
  RowStore& operator=(RowStore&& other) noexcept {
    chunks_ = std::move(other.chunks_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  StoredRow& operator[](std::size_t index) { return chunks_[index / kChunkRows][index % kChunkRows]; }
  const StoredRow& operator[](std::size_t index) const { return chunks_[index / kChunkRows][index % kChunkRows]; }

  // Adds a row at the end; may throw when memory runs out, leaving the rows as they were.
  StoredRow& Append(StoredRow&& row);
  // Keeps the first `size` rows; the rest go, with their memory.
  void Shrink(std::size_t size);
  // Takes the memory for `more` rows beyond the present ones now (may throw),
  // so appending them later cannot fail.
  void Reserve(std::size_t more);

 private:
  static constexpr std::size_t kChunkRows = (std::size_t(2) << 20) / sizeof(StoredRow);
  static constexpr std::size_t kFirstChunkRows = 1024;

  std::size_t Capacity() const;
  void Grow();      // the first chunk doubles, or one more chunk comes
  void MakeRoom();  // for one more row

  std::vector<LargeArray<StoredRow>> chunks_;  // rows past the end are empty
  std::size_t size_ = 0;
};

}  // namespace vk
