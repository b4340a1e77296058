#pragma once
// A set of texts, each given as the pieces it is made of, so a key made of
// several columns is looked up without being put together first. Texts are
// the same when their bytes are, however they were cut ("a|b" + "|" + "c" is
// "a" + "|" + "b|c"). Only a text met for the first time is copied, into one
// block of the set's own, not one allocation each, and a slot of the table is
// 8 bytes: a million keys of a plate and a date cost it at most about 35 MB.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "lists/large_array.h"

namespace vk {

class TextSet {
 public:
  using Pieces = std::span<const std::string_view>;
  // A text's hash and length, worked out ahead of Insert (see Expect).
  struct Key {
    std::uint32_t tag = 0;
    std::size_t length = 0;
  };

  // Sized for `expected` texts; it grows past them when it must.
  explicit TextSet(std::size_t expected = 0);

  static Key KeyOf(Pieces pieces);
  // Starts what Insert will read first for key on its way from memory, so a
  // caller with many texts at hand can hide that wait behind the work on the
  // texts before it (a table of a million keys is far larger than the cache).
  // Only a hint: it changes nothing.
  void Expect(Key key) const;
  // Adds the text the pieces make, in order; false when it is there already.
  // key is KeyOf(pieces). Throws std::bad_alloc when memory runs out or the
  // kept texts would pass 4 GiB.
  bool Insert(Pieces pieces, Key key);
  bool Insert(Pieces pieces) { return Insert(pieces, KeyOf(pieces)); }
  bool Insert(std::initializer_list<std::string_view> pieces) { return Insert(Pieces(pieces.begin(), pieces.size())); }

 private:
  struct Slot {
    std::uint32_t tag = 0;    // part of the text's hash: it picks the slot and passes over most other texts
    std::uint32_t place = 0;  // where the text is kept, plus one; 0: a free slot
  };
  std::size_t SlotOf(std::uint32_t tag) const;
  void Grow();
  bool SameText(std::uint32_t place, Pieces pieces, std::size_t length) const;
  std::uint32_t Keep(Pieces pieces, std::size_t length);

  LargeArray<Slot> slots_;  // open addressing, at most two thirds taken
  std::size_t count_ = 0;
  // Each text: its length in one byte (or 255 and eight bytes), then its
  // bytes. Grown by hand, so new room is not filled with zeros first.
  LargeArray<char> texts_;
  std::size_t textBytes_ = 0;
};

}  // namespace vk
