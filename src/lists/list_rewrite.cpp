// ListModel::RewriteRows: keep decides on copies with the list's lock let go;
// one pass under the lock applies the decisions.

#include <memory>
#include <utility>

#include "lists/list_model.h"
#include "lists/list_undo.h"
#include "lists/row_edit.h"

namespace vk {

namespace {

// Rows copied per hold of the lock while keep decides: a fraction of a millisecond.
constexpr std::size_t kDecideBatch = 4096;

}  // namespace

// A row as keep is to see it, copied under the lock.
struct ListModel::SeenRow {
  StoredRow row;
  RowColours colours;
  std::size_t index = 0;  // its position then, for the number column
};

std::size_t ListModel::ReadBatch(RowId after, RowId end, std::size_t count, std::vector<SeenRow>& batch) const {
  batch.clear();
  Lock lock(mutex_);
  for (std::size_t i = FirstAfter(after); i < rows_.Size() && rows_[i].id < end && batch.size() < count; ++i)
    batch.push_back({rows_[i], colourings_.At(rows_[i].Colouring()), i});
  return batch.size();
}

// What keep changed in row, seen as it was; no fields when nothing.
RowEdit ListModel::EditOf(const SeenRow& seen, const ListRow& row) const {
  const StoredRow& was = seen.row;
  const RowColours& wasColours = seen.colours;
  RowEdit edit;
  if (row.checked != was.Checked()) edit.fields |= kEditChecked;
  if (row.value != was.Value()) edit.fields |= kEditValue;
  if (row.colours != wasColours) edit.fields |= kEditColours;
  for (int c = 0; c < kMaxListColumns; ++c) {
    const int slot = SlotOf(c);
    if (slot >= 0 && row.texts[c] != was.texts[slot].View()) edit.fields |= kEditFirstText << slot;
  }
  if (edit.fields == 0) return edit;
  edit.id = was.id;
  edit.checked = row.checked;
  edit.value = row.value;
  if (edit.fields & (kEditAnyText | kEditColours)) {
    edit.rewrite = std::make_unique<RowEdit::Rewrite>();
    for (int c = 0; c < kMaxListColumns; ++c) {
      const int slot = SlotOf(c);
      if (slot >= 0 && (edit.fields & (kEditFirstText << slot))) edit.rewrite->texts[slot] = CompactText(row.texts[c]);
    }
    edit.rewrite->colours = row.colours;
  }
  return edit;
}

std::size_t ListModel::RewriteRows(const std::function<bool(ListRow&)>& keep, ListUndo* undo) {
  return RewriteRowBatches([&keep](std::span<ListRow> rows, std::span<bool> kept) {
    for (std::size_t i = 0; i < rows.size(); ++i) kept[i] = keep(rows[i]);
  }, undo);
}

std::size_t ListModel::RewriteRowBatches(const BatchRule& keep, ListUndo* undo) {
  RowId end;
  std::size_t rows;
  {
    Lock lock(mutex_);
    end = nextId_;  // rows appended from now on are not keep's to decide
    rows = rows_.Size();
  }
  std::vector<RowId> drops;    // in id order
  std::vector<RowEdit> edits;  // in id order
  try {
    drops.reserve(rows);  // only the part written to is ever touched
    std::vector<SeenRow> batch;
    std::vector<ListRow> copies(kDecideBatch);  // their strings keep their memory from batch to batch
    auto kept = std::make_unique<bool[]>(kDecideBatch);
    RowId after = kNoRow;
    while (ReadBatch(after, end, kDecideBatch, batch) > 0) {
      for (std::size_t i = 0; i < batch.size(); ++i) Fill(batch[i].row, batch[i].colours, batch[i].index, copies[i]);
      keep(std::span(copies.data(), batch.size()), std::span(kept.get(), batch.size()));
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const SeenRow& seen = batch[i];
        if (!kept[i]) {
          drops.push_back(seen.row.id);
          continue;
        }
        RowEdit edit = EditOf(seen, copies[i]);
        if (edit.fields != 0) edits.push_back(std::move(edit));
      }
      after = batch.back().row.id;
    }
  } catch (...) {
    // The caller's rule failed (or memory ran out): the failure stays here
    // instead of unwinding through whoever asked, typically the window.
    return 0;
  }
  return ApplyEdits(drops, edits, undo);
}

std::size_t ListModel::ApplyEdits(const std::vector<RowId>& drops, std::vector<RowEdit>& edits, ListUndo* undo) {
  Lock lock(mutex_);
  std::vector<RowEdit> reverses;  // in the order of edits
  try {
    for (RowEdit& edit : edits) {
      if (edit.fields & kEditColours) edit.rewrite->colouring = colourings_.IndexOf(edit.rewrite->colours);
    }
    if (undo) {
      // Everything the undo keeps is made room for before a row changes.
      undo->Clear();
      undo->removed_.Reserve(drops.size());
      undo->colourings_ = colourings_;
      reverses.reserve(edits.size());
      for (const RowEdit& edit : edits) reverses.push_back(ReverseEditOf(edit));
    }
  } catch (...) {
    if (undo) undo->Clear();
    return 0;  // out of memory: nothing applied
  }
  // One pass moves each kept row down over the dropped ones. The rows and
  // both lists are in id order: rows gone meanwhile are passed over, rows
  // appended meanwhile meet neither a drop nor an edit.
  auto drop = drops.begin();
  auto edit = edits.begin();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows_.Size(); ++i) {
    StoredRow& row = rows_[i];
    while (drop != drops.end() && *drop < row.id) ++drop;
    if (drop != drops.end() && *drop == row.id) {
      if (undo) undo->removed_.Append(std::move(row));  // room was made: cannot fail
      continue;
    }
    while (edit != edits.end() && edit->id < row.id) ++edit;
    if (edit != edits.end() && edit->id == row.id) {
      RowEdit* was = undo ? &reverses[static_cast<std::size_t>(edit - edits.begin())] : nullptr;
      ApplyRowEdit(*edit, row, colourings_, was);
    }
    if (kept != i) rows_[kept] = std::move(row);
    ++kept;
  }
  const std::size_t dropped = rows_.Size() - kept;
  rows_.Shrink(kept);
  if (dropped > 0) {
    ++generation_;
    Notify(ListChange::Kind::Removed, 0, 0);
  } else {
    Notify(ListChange::Kind::Changed, 0, rows_.Size());
  }
  if (undo) undo->KeepRows(generation_, colouring_, std::move(reverses));
  return dropped;
}

}  // namespace vk
