/*
 * Holds the rows in compact form behind one mutex and builds full ListRow copies when they are
 * read. Rows stay in id order, so a write to one row finds it by binary search, changes it and
 * tells the observers before the lock is let go. Cell colours live in a shared table that the rows
 * index, so rows and table have to change together. Removing rows raises the generation, by which
 * a caller with an old position can tell that it no longer counts.
 */
#include "lists/list_model.h"

#include <cassert>
#include <charconv>
#include <utility>

#include "lists/list_undo.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

// The number column's text of the row at index.
void WriteNumber(std::size_t index, std::string& into) {
  // Room for the 20 digits of the largest 64-bit number; to_chars writes no terminator, so the
  // text ends at the pointer it returns.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index + 1).ptr;
  into.assign(digits, end);
}

}  // namespace

ListModel::ListModel(ListLayout layout) : layout_(layout) {
  assert(layout_.columnCount >= 1 && layout_.columnCount <= kMaxListColumns);
  assert(layout_.numberColumn < layout_.columnCount);
  int slot = 0;
  // Stored texts are packed without a gap for the number column: the layout {3, 0} gives slots -1,
  // 0, 1, and columns past the layout get -1.
  for (int c = 0; c < kMaxListColumns; ++c)
    slots_[c] = HasColumn(c) && c != layout_.numberColumn ? slot++ : -1;
  assert(slot <= kStoredTexts);
}

void ListModel::AddObserver(ListObserver* observer) {
  Lock lock(mutex_);
  observers_.push_back(observer);
}

void ListModel::RemoveObserver(ListObserver* observer) {
  // Notices go out under this same lock, so once it is taken here no call to the observer can
  // still be running.
  Lock lock(mutex_);
  std::erase(observers_, observer);
}

std::size_t ListModel::RowCount() const {
  Lock lock(mutex_);
  return rows_.Size();
}

// One lock covers both values; two separate calls could pair a row count with the generation of a
// later removal.
ListShape ListModel::Shape() const {
  Lock lock(mutex_);
  return {rows_.Size(), generation_};
}

RowId ListModel::IdAt(std::size_t index) const {
  Lock lock(mutex_);
  return index < rows_.Size() ? rows_[index].id : kNoRow;
}

std::vector<RowId> ListModel::Ids() const {
  Lock lock(mutex_);
  std::vector<RowId> ids;
  ids.reserve(rows_.Size());
  for (std::size_t i = 0; i < rows_.Size(); ++i) ids.push_back(rows_[i].id);
  return ids;
}

// Rows stay in the order of their ids (appends get ever larger ids, removals
// keep the order), so a row is found by halving, not by walking the list.
std::size_t ListModel::Find(RowId id) const {
  // The first id above id - 1 is either id itself or the next larger one. With ids 1, 2, 5,
  // looking for 5 lands on index 2 and matches; looking for 3 also lands on index 2, but meets 5
  // and reports kMissing.
  const std::size_t index = FirstAfter(id - 1);
  return index < rows_.Size() && rows_[index].id == id ? index : kMissing;
}

std::size_t ListModel::FirstAfter(RowId id) const {
  // Rows before low have ids up to id, rows from high on have larger ones. The two meet at the
  // answer, which is the row count when no id is larger.
  std::size_t low = 0, high = rows_.Size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (rows_[middle].id <= id) low = middle + 1;
    else high = middle;
  }
  return low;
}

void ListModel::Read(std::size_t index, ListRow& into) const {
  const StoredRow& row = rows_[index];
  Fill(row, colourings_.At(row.Colouring()), index, into);
}

void ListModel::Fill(const StoredRow& row, const RowColours& colours, std::size_t index, ListRow& into) const {
  into.id = row.id;
  for (int c = 0; c < kMaxListColumns; ++c) {
    if (c == layout_.numberColumn) WriteNumber(index, into.texts[c]);
    else if (const int slot = SlotOf(c); slot >= 0) into.texts[c].assign(row.texts[slot].View());
    else into.texts[c].clear();
  }
  into.checked = row.Checked();
  into.value = row.Value();
  into.colours = colours;
  into.answerTime = row.AnswerTime();
}

// Leaves out id, colours and answer time; AppendKeeping sets the id, and the other two only for
// saved rows.
StoredRow ListModel::Store(const ListRow& row) const {
  StoredRow stored;
  for (int c = 0; c < kMaxListColumns; ++c) {
    if (const int slot = SlotOf(c); slot >= 0) stored.texts[slot] = CompactText(row.texts[c]);
  }
  stored.SetChecked(row.checked);
  stored.SetValue(row.value);
  return stored;
}

// The position holds only until the next removal or reordering, which may come as soon as the lock
// is let go.
std::optional<std::size_t> ListModel::IndexOf(RowId id) const {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing) return std::nullopt;
  return index;
}

std::optional<ListRow> ListModel::Row(RowId id) const {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing) return std::nullopt;
  ListRow row;
  Read(index, row);
  return row;
}

std::optional<ListRow> ListModel::RowAt(std::size_t index) const {
  Lock lock(mutex_);
  if (index >= rows_.Size()) return std::nullopt;
  ListRow row;
  Read(index, row);
  return row;
}

// Reads the stored texts directly instead of through Read, which would copy a long text whole
// before it could be cut. Colours stay unset in the result, and the ellipsis comes on top of
// maxTextBytes.
std::optional<ListRow> ListModel::ShownRowAt(std::size_t index, std::size_t maxTextBytes) const {
  static const std::string kEllipsis = Gbk("…");
  Lock lock(mutex_);
  if (index >= rows_.Size()) return std::nullopt;
  const StoredRow& row = rows_[index];
  ListRow shown;
  shown.id = row.id;
  shown.checked = row.Checked();
  shown.value = row.Value();
  shown.answerTime = row.AnswerTime();
  for (int c = 0; c < kMaxListColumns; ++c) {
    if (c == layout_.numberColumn) WriteNumber(index, shown.texts[c]);
    const int slot = SlotOf(c);
    if (slot < 0) continue;
    const std::string_view text = row.texts[slot].View();
    shown.texts[c] = text.size() <= maxTextBytes ? std::string(text)
                                                 : std::string(GbkPrefix(text, maxTextBytes)) + kEllipsis;
  }
  return shown;
}

std::string ListModel::Text(RowId id, int column) const {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing) return std::string();
  if (const int slot = SlotOf(column); slot >= 0) return std::string(rows_[index].texts[slot].View());
  std::string number;
  if (column == layout_.numberColumn) WriteNumber(index, number);
  return number;
}

void ListModel::ForEachRow(const std::function<void(const ListRow&)>& visit) const {
  Lock lock(mutex_);
  // One row serves the whole walk, so its strings keep their memory; visit has to copy whatever it
  // wants to keep.
  ListRow row;
  for (std::size_t i = 0; i < rows_.Size(); ++i) {
    Read(i, row);
    visit(row);
  }
}

RowId ListModel::VisitRowsAfter(RowId after, std::size_t count,
                                const std::function<void(const ListRow&)>& visit) const {
  Lock lock(mutex_);
  ListRow row;
  RowId last = kNoRow;
  for (std::size_t i = FirstAfter(after); i < rows_.Size() && count > 0; ++i, --count) {
    Read(i, row);
    visit(row);
    last = row.id;
  }
  return last;
}

RowId ListModel::Append(const ListRow& row) { return AppendRows({row}); }

RowId ListModel::AppendRows(const std::vector<ListRow>& rows) { return AppendKeeping(rows, false); }

RowId ListModel::AppendSavedRows(const std::vector<ListRow>& rows) { return AppendKeeping(rows, true); }

RowId ListModel::AppendKeeping(const std::vector<ListRow>& rows, bool keepColours) {
  if (rows.empty()) return kNoRow;
  Lock lock(mutex_);
  // Marks where the batch starts, both for the rollback and for the single notice sent once every
  // row is in.
  const std::size_t first = rows_.Size();
  const RowId firstId = nextId_;
  try {
    for (const ListRow& row : rows) {
      StoredRow& stored = rows_.Append(Store(row));
      stored.id = nextId_++;
      if (!keepColours) continue;
      stored.SetAnswerTime(row.answerTime);
      if (row.colours == RowColours{}) continue;
      stored.SetColouring(colourings_.IndexOf(row.colours));
      // A single coloured row turns colouring on for the whole list, so PaintColours then gives
      // uncoloured cells black text too.
      colouring_ = true;
    }
  } catch (...) {
    // Out of memory part way: no half batch stays behind (its ids stay used).
    rows_.Shrink(first);
    // Observers have heard nothing yet, so they need no notice of the rollback.
    throw;
  }
  Notify(ListChange::Kind::Appended, first, rows.size());
  return firstId;
}

// Search, change and notice share one lock, so the row cannot move in between. The change runs
// under that lock and must not call the list.
bool ListModel::ChangeRow(RowId id, const std::function<void(StoredRow&)>& change) {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing) return false;
  change(rows_[index]);
  NotifyRow(index);
  return true;
}

bool ListModel::SetText(RowId id, int column, std::string text) {
  const int slot = SlotOf(column);
  if (slot < 0) return false;
  CompactText stored(text);  // any memory it needs is taken before the lock
  return ChangeRow(id, [&](StoredRow& row) { row.texts[slot] = std::move(stored); });
}

bool ListModel::SetChecked(RowId id, bool checked) {
  return ChangeRow(id, [checked](StoredRow& row) { row.SetChecked(checked); });
}

bool ListModel::SetValue(RowId id, int value) {
  return ChangeRow(id, [value](StoredRow& row) { row.SetValue(value); });
}

bool ListModel::SetAnswerTime(RowId id, std::int64_t count) {
  return ChangeRow(id, [count](StoredRow& row) { row.SetAnswerTime(count); });
}

bool ListModel::SetCheckedAt(std::size_t index, std::uint64_t expectedGeneration, bool checked) {
  Lock lock(mutex_);
  // Appends leave the generation alone, so a tick still lands after rows were added. If the view
  // saw generation 4 and a removal made it 5, the tick is refused, since the index may now name
  // another row.
  if (generation_ != expectedGeneration || index >= rows_.Size()) return false;
  rows_[index].SetChecked(checked);
  NotifyRow(index);
  return true;
}

void ListModel::SetAllChecked(bool checked) {
  Lock lock(mutex_);
  for (std::size_t i = 0; i < rows_.Size(); ++i) rows_[i].SetChecked(checked);
  Notify(ListChange::Kind::Changed, 0, rows_.Size());
}

void ListModel::InvertAllChecks() {
  Lock lock(mutex_);
  for (std::size_t i = 0; i < rows_.Size(); ++i) rows_[i].SetChecked(!rows_[i].Checked());
  Notify(ListChange::Kind::Changed, 0, rows_.Size());
}

void ListModel::SetAllValues(int value) {
  Lock lock(mutex_);
  for (std::size_t i = 0; i < rows_.Size(); ++i) rows_[i].SetValue(value);
  Notify(ListChange::Kind::Changed, 0, rows_.Size());
}

// The old undo contents are dropped before the lock is taken, so freeing them does not hold up
// other threads. The colouring flag stays as it is, which is why DeleteAllPlates also calls
// ClearCellColours.
void ListModel::RemoveAllRows(ListUndo* undo) {
  if (undo) undo->Clear();
  Lock lock(mutex_);
  if (undo) undo->colourings_ = colourings_;  // the only step that may fail, before anything changes
  const bool any = !rows_.Empty();
  if (any) {
    if (undo) undo->removed_ = std::move(rows_);
    else rows_.Shrink(0);  // a million rows' worth of memory goes back
    colourings_.Clear();   // no row holds one any more
    ++generation_;
  }
  // Comes after the generation was raised, so undo is handed the number the list has once the rows
  // are gone.
  if (undo) undo->KeepRows(generation_, colouring_, {});
  if (any) Notify(ListChange::Kind::Removed, 0, 0);
}

void ListModel::SetOwnColours(CellColour own) {
  Lock lock(mutex_);
  own_ = own;
  // Every row is reported because uncoloured cells are painted on the own background while
  // colouring is on.
  Notify(ListChange::Kind::Changed, 0, rows_.Size());
}

CellColour ListModel::OwnColours() const {
  Lock lock(mutex_);
  return own_;
}

bool ListModel::SetCellColour(RowId id, int column, Colour text, Colour back, bool useGivenBackground) {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing || !HasColumn(column)) return false;
  // Without a given background, the own one of this moment is stored in the entry, so a later
  // SetOwnColours does not change this cell.
  const CellColour wanted{text, useGivenBackground ? back : own_.back};
  StoredRow& row = rows_[index];
  // A cell in the list's own colours needs no entry; any other has exactly one.
  RowColours colours = colourings_.At(row.Colouring());
  if (wanted == own_) colours[column].reset();
  else colours[column] = wanted;
  // Other rows may share the old colouring, so the changed copy is looked up as a colouring of its
  // own and the table entry is never edited in place.
  row.SetColouring(colourings_.IndexOf(colours));
  if (!colouring_) {
    // From now on every uncoloured cell is painted black on the own background.
    colouring_ = true;
    Notify(ListChange::Kind::Changed, 0, rows_.Size());
  } else {
    NotifyRow(index);
  }
  return true;
}

void ListModel::ClearCellColours() {
  Lock lock(mutex_);
  if (!colouring_) return;
  colouring_ = false;
  // Rows let go of their indexes before the table is emptied; an index left behind would point at
  // a colouring that no longer exists.
  for (std::size_t i = 0; i < rows_.Size(); ++i) {
    rows_[i].SetColouring(RowColourings::kNone);
    rows_[i].SetAnswerTime(0);  // the results the colours showed are gone, and their times with them
  }
  colourings_.Clear();
  Notify(ListChange::Kind::Changed, 0, rows_.Size());
}

std::optional<CellColour> ListModel::PaintColours(std::size_t index, int column) const {
  Lock lock(mutex_);
  if (index >= rows_.Size() || !HasColumn(column) || !colouring_) return std::nullopt;
  if (const auto& entry = colourings_.At(rows_[index].Colouring())[column]) return *entry;
  return CellColour{kBlack, own_.back};
}

// Test and set happen under one lock, so of two jobs asking at once only one gets true. It does
// not wait, and it blocks no other method: jobs have to ask for it themselves.
bool ListModel::TryReserve() {
  Lock lock(mutex_);
  if (reserved_) return false;
  reserved_ = true;
  return true;
}

void ListModel::EndReservation() {
  // Clears the flag whoever calls, so only the caller that got true from TryReserve may end the
  // reservation.
  Lock lock(mutex_);
  reserved_ = false;
}

bool ListModel::IsReserved() const {
  Lock lock(mutex_);
  return reserved_;
}

// The caller holds the lock and has already raised the generation if rows went. The mutex is not
// recursive, so an observer calling a locking method from here would lock it twice.
void ListModel::Notify(ListChange::Kind kind, std::size_t first, std::size_t count) {
  const ListChange change{kind, first, count, generation_};
  for (ListObserver* observer : observers_) observer->ListChanged(change);
}

void ListModel::NotifyRow(std::size_t index) { Notify(ListChange::Kind::Changed, index, 1); }

}  // namespace vk
