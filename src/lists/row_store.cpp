/*
 * Stores rows in a vector of chunks where every chunk but a lone first one has full size, so
 * capacity and positions follow from arithmetic.
 */
#include "lists/row_store.h"

#include <algorithm>
#include <utility>

namespace vk {

std::size_t RowStore::Capacity() const {
  return chunks_.empty() ? 0 : (chunks_.size() - 1) * kChunkRows + chunks_.back().Size();
}

void RowStore::Grow() {
  const std::size_t capacity = Capacity();
  if (chunks_.size() == 1 && capacity < kChunkRows) {
    // Doubles up to the full size: 32,768 rows grow to 43,690, not 65,536.
    LargeArray<StoredRow> grown(std::min(2 * capacity, kChunkRows));
    for (std::size_t i = 0; i < size_; ++i) grown[i] = std::move(chunks_[0][i]);
    chunks_[0] = std::move(grown);
    return;
  }
  chunks_.reserve(chunks_.size() + 1);  // may throw before anything changed
  chunks_.emplace_back(chunks_.empty() ? kFirstChunkRows : kChunkRows);
}

void RowStore::MakeRoom() {
  if (size_ >= Capacity()) Grow();
}

void RowStore::Reserve(std::size_t more) {
  while (Capacity() < size_ + more) Grow();
}

StoredRow& RowStore::Append(StoredRow&& row) {
  MakeRoom();
  StoredRow& slot = (*this)[size_];
  slot = std::move(row);
  // Counted only once the row is in its slot, so a failed Grow leaves the size alone.
  ++size_;
  return slot;
}

void RowStore::Shrink(std::size_t size) {
  if (size >= size_) return;
  for (std::size_t i = size; i < size_; ++i) (*this)[i] = StoredRow();  // long texts give their blocks back
  size_ = size;
  // Rounds up: 43,691 rows need two chunks.
  const std::size_t chunks = (size_ + kChunkRows - 1) / kChunkRows;
  chunks_.resize(chunks);
  if (chunks == 0) chunks_.shrink_to_fit();
}

}  // namespace vk
