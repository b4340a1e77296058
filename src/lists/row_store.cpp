#include "lists/row_store.h"

namespace vk {

StoredRow& RowStore::Append(StoredRow&& row) {
  if (size_ == chunks_.size() * kChunkRows) {
    auto chunk = std::make_unique<StoredRow[]>(kChunkRows);
    chunks_.push_back(std::move(chunk));
  }
  StoredRow& slot = (*this)[size_];
  slot = std::move(row);
  ++size_;
  return slot;
}

void RowStore::Shrink(std::size_t size) {
  if (size >= size_) return;
  for (std::size_t i = size; i < size_; ++i) (*this)[i] = StoredRow();  // long texts give their blocks back
  size_ = size;
  const std::size_t chunks = (size_ + kChunkRows - 1) / kChunkRows;
  chunks_.resize(chunks);
  if (chunks == 0) chunks_.shrink_to_fit();
}

}  // namespace vk
