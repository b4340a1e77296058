#pragma once
// What one command took from a list or changed in it, kept so that "撤销" can
// give it back (ListModel::Undo). It holds only what the command touched: the
// rows it removed (with their ids, so they go back between the rows they
// stood between), the former fields of rows it rewrote, or for a reordering
// the position each row came from. It never holds a copy of the rows that
// stayed. A list's later removal or reordering makes it stale.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/row_colourings.h"
#include "lists/row_edit.h"
#include "lists/row_store.h"

namespace vk {

class ListUndo {
 public:
  ListUndo() = default;
  ListUndo(ListUndo&&) noexcept = default;
  ListUndo& operator=(ListUndo&&) noexcept = default;

  // Nothing kept: no command has filled it, or it was undone.
  bool Empty() const { return kind_ == Kind::None; }
  // The rows an undo would put back.
  std::size_t RemovedRows() const { return removed_.Size(); }
  // True when it gives back an order rather than rows.
  bool IsReordering() const { return kind_ == Kind::Reordering; }
  void Clear() { *this = ListUndo(); }

 private:
  friend class ListModel;
  enum class Kind { None, Rows, Reordering };
  // Under the list's lock, after the rows changed; cannot fail.
  void KeepRows(std::uint64_t generation, bool colouring, std::vector<RowEdit> reverses) noexcept {
    kind_ = Kind::Rows;
    generation_ = generation;
    colouring_ = colouring;
    reverses_ = std::move(reverses);
  }

  Kind kind_ = Kind::None;
  std::uint64_t generation_ = 0;  // the list's generation right after the command
  // Rows: the removed rows in id order; their colourings index colourings_,
  // the list's table then (the list's own may be cleared meanwhile).
  RowStore removed_;
  RowColourings colourings_;
  bool colouring_ = false;  // whether the list showed cell colours then
  std::vector<RowEdit> reverses_;  // the rewritten rows' former fields, in id order
  // Reordering: the position in the present order of the row that goes to
  // each position when undone.
  std::vector<std::uint32_t> order_;
};

}  // namespace vk
