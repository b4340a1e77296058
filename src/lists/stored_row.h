#pragma once
// A row as the list model keeps it: 48 bytes for a row whose texts are short,
// under a third of a ListRow. Only ListModel uses it; callers see ListRow.

#include <array>
#include <climits>
#include <cstdint>

#include "lists/compact_text.h"
#include "lists/list_row.h"

namespace vk {

// The texts a row keeps: those of its columns other than the number column.
inline constexpr int kStoredTexts = 2;

class StoredRow {
 public:
  RowId id = kNoRow;
  // In column order, the number column left out: the list makes its text from
  // the row's position when the row is read, so removals renumber nothing.
  std::array<CompactText, kStoredTexts> texts;

  // The item value, -128 to 127 (a plate row's status is 0 to 2).
  int Value() const { return static_cast<std::int8_t>(word_ & kLowByte); }
  void SetValue(int value) { word_ = (word_ & ~kLowByte) | static_cast<std::uint8_t>(value); }
  bool Checked() const { return (marks_ & kTick) != 0; }
  void SetChecked(bool checked) { marks_ = checked ? marks_ | kTick : marks_ & ~kTick; }
  // The index of the row's colouring in its list's RowColourings (below 2^23).
  std::uint32_t Colouring() const { return (marks_ & ~kTick) >> 8; }
  void SetColouring(std::uint32_t index) { marks_ = (marks_ & (kTick | kLowByte)) | (index << 8); }
  // When the row's check result came: a LocalTimeCount, 0 for none; counts
  // beyond 32 bits (after 2106) are kept as 0.
  std::int64_t AnswerTime() const { return (word_ & ~kLowByte) | (marks_ & kLowByte); }
  void SetAnswerTime(std::int64_t count) {
    const std::uint32_t time = count > 0 && count <= UINT32_MAX ? static_cast<std::uint32_t>(count) : 0;
    word_ = (word_ & kLowByte) | (time & ~kLowByte);
    marks_ = (marks_ & ~kLowByte) | (time & kLowByte);
  }

 private:
  // A row stays 48 bytes with its answer time: the time's 32 bits share the
  // two words with the value (low byte of word_) and with the tick and the
  // colouring (marks_ above its low byte).
  static constexpr std::uint32_t kTick = 1u << 31;
  static constexpr std::uint32_t kLowByte = 0xFFu;
  std::uint32_t word_ = 0;   // the value in the low byte, the answer time's upper 24 bits above it
  std::uint32_t marks_ = 0;  // the tick, the colouring's index, the answer time's low byte
};

static_assert(sizeof(StoredRow) == 48, "a plate row stays 48 bytes");

}  // namespace vk
