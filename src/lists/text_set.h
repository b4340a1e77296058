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
#include <string_view>

#include "lists/large_array.h"

namespace vk {

class TextSet {
 public:
  // Sized for `expected` texts; it grows past them when it must.
  explicit TextSet(std::size_t expected = 0);
  // Adds the text the pieces make, in order; false when it is there already.
  // Throws std::bad_alloc when memory runs out or the kept texts would pass 4 GiB.
  bool Insert(std::initializer_list<std::string_view> pieces);

 private:
  struct Slot {
    std::uint32_t tag = 0;    // part of the text's hash: it picks the slot and passes over most other texts
    std::uint32_t place = 0;  // where the text is kept, plus one; 0: a free slot
  };
  std::size_t SlotOf(std::uint32_t tag) const;
  void Grow();
  bool SameText(std::uint32_t place, std::initializer_list<std::string_view> pieces, std::size_t length) const;
  std::uint32_t Keep(std::initializer_list<std::string_view> pieces, std::size_t length);

  LargeArray<Slot> slots_;  // open addressing, at most two thirds taken
  std::size_t count_ = 0;
  // Each text: its length in one byte (or 255 and eight bytes), then its
  // bytes. Grown by hand, so new room is not filled with zeros first.
  LargeArray<char> texts_;
  std::size_t textBytes_ = 0;
};

}  // namespace vk
