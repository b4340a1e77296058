#pragma once
// A text as a list stores it: up to 15 bytes inside the object itself, a longer
// one in a block of its own. The texts of a million plate rows ("京A12345",
// "2019-05-23") then cost the list no memory beyond its rows, while an
// imported line or a collected segment may still be as long as it is.

#include <cstddef>
#include <string_view>

namespace vk {

class CompactText {
 public:
  static constexpr std::size_t kInlineBytes = 15;

  CompactText() noexcept { bytes_[kInlineBytes] = 0; }
  explicit CompactText(std::string_view text);
  CompactText(const CompactText& other);
  CompactText(CompactText&& other) noexcept;
  CompactText& operator=(const CompactText& other);
  CompactText& operator=(CompactText&& other) noexcept;
  ~CompactText() { Free(); }

  std::string_view View() const noexcept;
  // True when the text lives in a block of its own (it is longer than kInlineBytes).
  bool HasBlock() const noexcept { return bytes_[kInlineBytes] == kInBlock; }

  friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.View() == b.View(); }

 private:
  static constexpr unsigned char kInBlock = 0xFF;
  void Hold(std::string_view text);  // into an object that holds no block
  const char* Block() const noexcept;
  void Free() noexcept;

  // A short text: its bytes from the start, its length in the last byte. A
  // long one: the address of its block at the start (the block holds the
  // length, then the bytes) and kInBlock in the last byte.
  unsigned char bytes_[kInlineBytes + 1];
};

}  // namespace vk
