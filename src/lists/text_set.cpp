/*
 * A hash set of texts with open addressing. Each slot holds a 32-bit tag and a place in one shared
 * byte array, where the text's bytes follow their length. Callers get a Key from KeyOf, may
 * announce it with Expect, and pass it to Insert with the same pieces. How a text is cut into
 * pieces affects neither its tag nor its comparison.
 */
#include "lists/text_set.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vk {

namespace {

constexpr std::size_t kFewestSlots = 16;
constexpr unsigned char kLongLength = 255;  // a length byte that says eight bytes of length follow
// Room kept up front per expected text: a plate, "|" and a date, and its length byte.
constexpr std::size_t kTypicalTextBytes = 24;

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// A hash of the bytes the pieces make, read eight at a time whatever the cuts.
std::uint32_t TagOf(TextSet::Pieces pieces, std::size_t length) {
  // Starting from the length separates texts that pack into the same word, such as "a" with and
  // without a zero byte before it.
  std::uint64_t hash = length;
  std::uint64_t word = 0;
  unsigned filled = 0;
  for (std::string_view piece : pieces) {
    for (const char byte : piece) {
      word = word << 8 | static_cast<unsigned char>(byte);
      if (++filled == 8) {
        hash = Mix(hash ^ word);
        word = 0;
        filled = 0;
      }
    }
  }
  return static_cast<std::uint32_t>(Mix(hash ^ word));
}

}  // namespace

// Room for 1,000 texts means 1,501 slots, so Insert does not have to grow the table before the
// expected number is reached.
TextSet::TextSet(std::size_t expected)
    : slots_(std::max(kFewestSlots, expected + expected / 2 + 1)), texts_(expected * kTypicalTextBytes) {}

// The tag's high bits spread over the table, whatever its size.
std::size_t TextSet::SlotOf(std::uint32_t tag) const {
  // Scales the tag from 32 bits to the table's size, so the result is always below it: tag
  // 0x80000000 in 16 slots gives 8.
  return static_cast<std::size_t>((std::uint64_t(tag) * slots_.Size()) >> 32);
}

TextSet::Key TextSet::KeyOf(Pieces pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  return {TagOf(pieces, length), length};
}

void TextSet::Expect(Key key) const { __builtin_prefetch(&slots_[SlotOf(key.tag)]); }

bool TextSet::Insert(Pieces pieces, Key key) {
  // At most two thirds of the slots fill, so the probe below always meets an empty one. With 16
  // slots, the eleventh text makes the table grow.
  if (3 * (count_ + 1) > 2 * slots_.Size()) Grow();
  for (std::size_t i = SlotOf(key.tag);; i = i + 1 == slots_.Size() ? 0 : i + 1) {
    Slot& slot = slots_[i];
    if (slot.place == 0) {
      // Keep may throw; the slot is written only after it returns, so it stays empty then.
      slot = {key.tag, Keep(pieces, key.length)};
      ++count_;
      return true;
    }
    if (slot.tag == key.tag && SameText(slot.place, pieces, key.length)) return false;
  }
}

bool TextSet::SameText(std::uint32_t place, Pieces pieces, std::size_t length) const {
  // Places count from 1, because 0 marks an empty slot.
  const char* at = &texts_[place - 1];
  std::size_t kept = static_cast<unsigned char>(*at++);
  if (kept == kLongLength) {
    std::memcpy(&kept, at, sizeof kept);
    at += sizeof kept;
  }
  if (kept != length) return false;
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (std::memcmp(at, piece.data(), piece.size()) != 0) return false;
    at += piece.size();
  }
  return true;
}

// A slot's tag alone says where it belongs, so growing reads no text.
void TextSet::Grow() {
  LargeArray<Slot> old(slots_.Size() * 2);
  // SlotOf uses the size of slots_, so the larger table must be in place before the old slots are
  // spread again.
  std::swap(old, slots_);
  for (std::size_t o = 0; o < old.Size(); ++o) {
    const Slot& slot = old[o];
    if (slot.place == 0) continue;
    std::size_t i = SlotOf(slot.tag);
    while (slots_[i].place != 0) i = i + 1 == slots_.Size() ? 0 : i + 1;
    slots_[i] = slot;
  }
}

std::uint32_t TextSet::Keep(Pieces pieces, std::size_t length) {
  const std::size_t place = textBytes_;
  const bool longLength = length >= kLongLength;
  const std::size_t bytes = 1 + (longLength ? sizeof length : 0) + length;
  // A slot has 32 bits for the place.
  if (place + 1 > UINT32_MAX) throw std::bad_alloc();
  if (place + bytes > texts_.Size()) {
    LargeArray<char> grown(std::max(place + bytes, 2 * texts_.Size()));
    if (place > 0) std::memcpy(grown.Data(), texts_.Data(), place);
    texts_ = std::move(grown);
  }
  char* at = &texts_[place];
  *at++ = static_cast<char>(longLength ? kLongLength : length);
  // Lengths up to 254 fit in the one byte; a text of 300 bytes takes 1 + 8 + 300 = 309.
  if (longLength) {
    std::memcpy(at, &length, sizeof length);
    at += sizeof length;
  }
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  textBytes_ = place + bytes;
  return static_cast<std::uint32_t>(place + 1);
}

}  // namespace vk
