// ListModel::RewriteRows: keep decides on copies with the list's lock let go;
// one pass under the lock applies the decisions.

#include <memory>
#include <utility>

#include "lists/list_model.h"

namespace vk {

namespace {

// Rows copied per hold of the lock while keep decides: a fraction of a millisecond.
constexpr std::size_t kDecideBatch = 4096;

// The fields of a kept row keep may change, as bits of RowEdit::fields.
enum EditField : std::uint8_t {
  kChecked = 1,
  kValue = 2,
  kColours = 4,
  kFirstText = 8,  // kFirstText << the text's place in StoredRow::texts
};
constexpr std::uint8_t kAnyText = std::uint8_t((kFirstText << kStoredTexts) - kFirstText);

}  // namespace

// A row as keep is to see it, copied under the lock.
struct ListModel::SeenRow {
  StoredRow row;
  RowColours colours;
  std::size_t index = 0;  // its position then, for the number column
};

// The fields keep changed in a row it kept, and their new values. Texts are
// made compact and colourings looked up before the rows are changed, so the
// step that changes them needs no memory and cannot fail.
struct ListModel::RowEdit {
  RowId id = kNoRow;
  std::uint8_t fields = 0;
  bool checked = false;
  int value = 0;
  struct Rewrite {
    std::array<CompactText, kStoredTexts> texts;
    RowColours colours;
    std::uint32_t colouring = RowColourings::kNone;
  };
  std::unique_ptr<Rewrite> rewrite;  // when a text or the colours changed
};

std::size_t ListModel::ReadBatch(RowId after, RowId end, std::size_t count, std::vector<SeenRow>& batch) const {
  batch.clear();
  Lock lock(mutex_);
  for (std::size_t i = FirstAfter(after); i < rows_.Size() && rows_[i].id < end && batch.size() < count; ++i)
    batch.push_back({rows_[i], colourings_.At(rows_[i].Colouring()), i});
  return batch.size();
}

std::size_t ListModel::RewriteRows(const std::function<bool(ListRow&)>& keep) {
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
    ListRow row;
    RowId after = kNoRow;
    while (ReadBatch(after, end, kDecideBatch, batch) > 0) {
      for (const SeenRow& seen : batch) {
        Fill(seen.row, seen.colours, seen.index, row);
        if (!keep(row)) {
          drops.push_back(seen.row.id);
          continue;
        }
        RowEdit edit;
        if (row.checked != seen.row.Checked()) edit.fields |= kChecked;
        if (row.value != seen.row.value) edit.fields |= kValue;
        if (row.colours != seen.colours) edit.fields |= kColours;
        for (int c = 0; c < kMaxListColumns; ++c) {
          const int slot = SlotOf(c);
          if (slot >= 0 && row.texts[c] != seen.row.texts[slot].View()) edit.fields |= kFirstText << slot;
        }
        if (edit.fields == 0) continue;
        edit.id = seen.row.id;
        edit.checked = row.checked;
        edit.value = row.value;
        if (edit.fields & (kAnyText | kColours)) {
          edit.rewrite = std::make_unique<RowEdit::Rewrite>();
          for (int c = 0; c < kMaxListColumns; ++c) {
            const int slot = SlotOf(c);
            if (slot >= 0 && (edit.fields & (kFirstText << slot))) edit.rewrite->texts[slot] = CompactText(row.texts[c]);
          }
          edit.rewrite->colours = row.colours;
        }
        edits.push_back(std::move(edit));
      }
      after = batch.back().row.id;
    }
  } catch (...) {
    // The caller's rule failed (or memory ran out): the failure stays here
    // instead of unwinding through whoever asked, typically the window.
    return 0;
  }
  return ApplyEdits(drops, edits);
}

std::size_t ListModel::ApplyEdits(const std::vector<RowId>& drops, std::vector<RowEdit>& edits) {
  Lock lock(mutex_);
  try {
    for (RowEdit& edit : edits) {
      if (edit.fields & kColours) edit.rewrite->colouring = colourings_.IndexOf(edit.rewrite->colours);
    }
  } catch (...) {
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
    if (drop != drops.end() && *drop == row.id) continue;
    while (edit != edits.end() && edit->id < row.id) ++edit;
    if (edit != edits.end() && edit->id == row.id) {
      const std::uint8_t fields = edit->fields;
      if (fields & kChecked) row.SetChecked(edit->checked);
      if (fields & kValue) row.value = edit->value;
      if (fields & kColours) row.SetColouring(edit->rewrite->colouring);
      for (int slot = 0; slot < kStoredTexts; ++slot) {
        if (fields & (kFirstText << slot)) row.texts[slot] = std::move(edit->rewrite->texts[slot]);
      }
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
  return dropped;
}

}  // namespace vk
