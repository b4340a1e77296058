// ListModel::ReorderRows and ListModel::Undo: rows put in a new order, and
// what a command kept in a ListUndo given back.

#include "lists/list_undo.h"

#include <utility>

#include "lists/list_model.h"

namespace vk {

namespace {

// True when order holds each position below its size once; seen is then all true.
bool IsPermutation(const std::vector<std::uint32_t>& order, std::vector<bool>& seen) {
  seen.assign(order.size(), false);
  for (const std::uint32_t from : order) {
    if (from >= order.size() || seen[from]) return false;
    seen[from] = true;
  }
  return true;
}

// The order that puts back what order did.
std::vector<std::uint32_t> WayBack(const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> back(order.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) back[order[i]] = i;
  return back;
}

}  // namespace

bool ListModel::ReorderRows(const std::vector<std::uint32_t>& order, std::uint64_t generation, ListUndo* undo) {
  std::vector<bool> placed;
  if (!IsPermutation(order, placed)) return false;
  placed.flip();
  // Made before the lock is taken; the record it replaces goes after the lock is let go.
  ListUndo record;
  if (undo) {
    record.kind_ = ListUndo::Kind::Reordering;
    record.order_ = WayBack(order);
  }
  Lock lock(mutex_);
  if (generation != generation_ || order.size() > rows_.Size()) return false;
  PermuteRows(order, placed);
  ++generation_;
  Notify(ListChange::Kind::Removed, 0, 0);
  if (undo) {
    record.generation_ = generation_;
    std::swap(*undo, record);
  }
  return true;
}

// Follows each cycle of the permutation once, so every row moves once and no
// second set of rows is needed.
void ListModel::PermuteRows(const std::vector<std::uint32_t>& order, std::vector<bool>& placed) {
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (placed[start]) continue;
    StoredRow held = std::move(rows_[start]);
    std::size_t to = start;
    while (order[to] != start) {
      rows_[to] = std::move(rows_[order[to]]);
      placed[to] = true;
      to = order[to];
    }
    rows_[to] = std::move(held);
    placed[to] = true;
  }
  for (std::size_t i = 0; i < rows_.Size(); ++i) rows_[i].id = nextId_++;
}

bool ListModel::Undo(ListUndo& undo) {
  if (undo.Empty()) return false;
  if (undo.IsReordering()) {
    if (!ReorderRows(undo.order_, undo.generation_)) return false;
    undo.Clear();
    return true;
  }
  ListUndo spent;  // what undo held goes after the lock is let go
  Lock lock(mutex_);
  if (undo.generation_ != generation_) return false;
  // Everything that needs memory, before a row changes.
  std::vector<std::uint32_t> remap;  // undo's colouring index -> the list's
  try {
    remap.resize(undo.colourings_.Size());
    for (std::uint32_t i = 0; i < remap.size(); ++i) remap[i] = colourings_.IndexOf(undo.colourings_.At(i));
    for (RowEdit& reverse : undo.reverses_) {
      if (reverse.fields & kEditColours) reverse.rewrite->colouring = colourings_.IndexOf(reverse.rewrite->colours);
    }
    if (!rows_.Empty()) rows_.Reserve(undo.removed_.Size());
  } catch (...) {
    return false;
  }
  for (RowEdit& reverse : undo.reverses_) {
    if (const std::size_t index = Find(reverse.id); index != kMissing) ApplyRowEdit(reverse, rows_[index], colourings_, nullptr);
  }
  const std::size_t before = rows_.Size();
  const std::size_t back = undo.removed_.Size();
  const bool atEnd = before == 0 || back == 0 || undo.removed_[0].id > rows_[before - 1].id;
  MergeRows(undo.removed_, remap);
  const bool recolour = undo.colouring_ && !colouring_;
  colouring_ = colouring_ || undo.colouring_;
  if (!undo.reverses_.empty() || recolour) Notify(ListChange::Kind::Changed, 0, before);
  if (back > 0 && atEnd) {
    Notify(ListChange::Kind::Appended, before, back);
  } else if (back > 0) {
    ++generation_;
    Notify(ListChange::Kind::Removed, 0, 0);
  }
  std::swap(spent, undo);
  return true;
}

// Both sets of rows are in id order: one pass from the end moves each row to
// its place, and the list's rows move at most once.
void ListModel::MergeRows(RowStore& back, const std::vector<std::uint32_t>& remap) {
  for (std::size_t i = 0; i < back.Size(); ++i) back[i].SetColouring(remap[back[i].Colouring()]);
  if (rows_.Empty()) {
    rows_ = std::move(back);
    return;
  }
  std::size_t from = rows_.Size();
  std::size_t take = back.Size();
  for (std::size_t i = 0; i < take; ++i) rows_.Append(StoredRow());  // room was made: cannot fail
  std::size_t to = rows_.Size();
  while (take > 0) {
    if (from > 0 && rows_[from - 1].id > back[take - 1].id) rows_[--to] = std::move(rows_[--from]);
    else rows_[--to] = std::move(back[--take]);
  }
}

}  // namespace vk
