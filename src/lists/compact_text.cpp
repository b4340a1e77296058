/*
 * Keeps a text of up to 15 bytes inside the object and a longer one in a heap block it owns, with
 * the last byte telling which. Hold picks the form and View reads either back. Copies allocate a
 * block of their own, while moves hand the existing one over.
 */
#include "lists/compact_text.h"

#include <cstring>

namespace vk {

CompactText::CompactText(std::string_view text) { Hold(text); }

CompactText::CompactText(const CompactText& other) {
  if (other.HasBlock()) Hold(other.View());
  else std::memcpy(bytes_, other.bytes_, sizeof bytes_);
}

CompactText::CompactText(CompactText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // Leaves the source an empty inline text; otherwise both destructors would delete the same
  // block.
  other.bytes_[kInlineBytes] = 0;
}

CompactText& CompactText::operator=(const CompactText& other) {
  // The copy is made first, so a failed allocation leaves the old text in place.
  if (this != &other) *this = CompactText(other);
  return *this;
}

CompactText& CompactText::operator=(CompactText&& other) noexcept {
  if (this == &other) return *this;
  Free();
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  other.bytes_[kInlineBytes] = 0;
  return *this;
}

void CompactText::Hold(std::string_view text) {
  const std::size_t size = text.size();
  if (size <= kInlineBytes) {
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (size > 0) std::memcpy(bytes_, text.data(), size);
    bytes_[kInlineBytes] = static_cast<unsigned char>(size);
    return;
  }
  char* block = new char[sizeof size + size];
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, text.data(), size);
  std::memcpy(bytes_, &block, sizeof block);
  bytes_[kInlineBytes] = kInBlock;
}

const char* CompactText::Block() const noexcept {
  const char* block = nullptr;
  std::memcpy(&block, bytes_, sizeof block);
  return block;
}

std::string_view CompactText::View() const noexcept {
  if (!HasBlock()) return {reinterpret_cast<const char*>(bytes_), bytes_[kInlineBytes]};
  const char* block = Block();
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  return {block + sizeof size, size};
}

void CompactText::Free() noexcept {
  if (HasBlock()) delete[] Block();
  bytes_[kInlineBytes] = 0;
}

}  // namespace vk
