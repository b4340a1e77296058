#include "lists/list_model.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

ListModel::ListModel(ListLayout layout) : layout_(layout) {
  assert(layout_.columnCount >= 1 && layout_.columnCount <= kMaxListColumns);
  assert(layout_.numberColumn < layout_.columnCount);
}

void ListModel::AddObserver(ListObserver* observer) {
  Lock lock(mutex_);
  observers_.push_back(observer);
}

void ListModel::RemoveObserver(ListObserver* observer) {
  Lock lock(mutex_);
  std::erase(observers_, observer);
}

std::size_t ListModel::RowCount() const {
  Lock lock(mutex_);
  return rows_.size();
}

ListShape ListModel::Shape() const {
  Lock lock(mutex_);
  return {rows_.size(), generation_};
}

RowId ListModel::IdAt(std::size_t index) const {
  Lock lock(mutex_);
  return index < rows_.size() ? rows_[index].id : kNoRow;
}

std::vector<RowId> ListModel::Ids() const {
  Lock lock(mutex_);
  std::vector<RowId> ids;
  ids.reserve(rows_.size());
  for (const ListRow& row : rows_) ids.push_back(row.id);
  return ids;
}

// Rows stay in the order of their ids (appends get ever larger ids, removals
// keep the order), so a row is found by halving, not by walking the list.
std::size_t ListModel::Find(RowId id) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), id,
                             [](const ListRow& row, RowId wanted) { return row.id < wanted; });
  return it != rows_.end() && it->id == id ? static_cast<std::size_t>(it - rows_.begin()) : kMissing;
}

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
  return rows_[index];
}

std::optional<ListRow> ListModel::RowAt(std::size_t index) const {
  Lock lock(mutex_);
  if (index >= rows_.size()) return std::nullopt;
  return rows_[index];
}

std::optional<ListRow> ListModel::ShownRowAt(std::size_t index, std::size_t maxTextBytes) const {
  static const std::string kEllipsis = Gbk("…");
  Lock lock(mutex_);
  if (index >= rows_.size()) return std::nullopt;
  const ListRow& row = rows_[index];
  ListRow shown;
  shown.id = row.id;
  shown.checked = row.checked;
  shown.value = row.value;
  for (std::size_t c = 0; c < row.texts.size(); ++c) {
    const std::string_view text = row.texts[c];
    shown.texts[c] = text.size() <= maxTextBytes ? std::string(text)
                                                 : std::string(GbkPrefix(text, maxTextBytes)) + kEllipsis;
  }
  return shown;
}

std::string ListModel::Text(RowId id, int column) const {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  return index != kMissing && HasColumn(column) ? rows_[index].texts[column] : std::string();
}

void ListModel::ForEachRow(const std::function<void(const ListRow&)>& visit) const {
  Lock lock(mutex_);
  for (const ListRow& row : rows_) visit(row);
}

RowId ListModel::VisitRowsAfter(RowId after, std::size_t count,
                                const std::function<void(const ListRow&)>& visit) const {
  Lock lock(mutex_);
  auto it = std::upper_bound(rows_.begin(), rows_.end(), after,
                             [](RowId wanted, const ListRow& row) { return wanted < row.id; });
  RowId last = kNoRow;
  for (; it != rows_.end() && count > 0; ++it, --count) {
    visit(*it);
    last = it->id;
  }
  return last;
}

RowId ListModel::Append(ListRow row) {
  std::vector<ListRow> rows;
  rows.push_back(std::move(row));
  return AppendRows(std::move(rows));
}

RowId ListModel::AppendRows(std::vector<ListRow> rows) {
  if (rows.empty()) return kNoRow;
  Lock lock(mutex_);
  const std::size_t first = rows_.size();
  const RowId firstId = nextId_;
  for (ListRow& row : rows) {
    row.id = nextId_++;
    row.colours = {};
    rows_.push_back(std::move(row));
  }
  Renumber(first);
  Notify(ListChange::Kind::Appended, first, rows.size());
  return firstId;
}

bool ListModel::ChangeRow(RowId id, const std::function<void(ListRow&)>& change) {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing) return false;
  change(rows_[index]);
  NotifyRow(index);
  return true;
}

bool ListModel::SetText(RowId id, int column, std::string text) {
  return HasColumn(column) && ChangeRow(id, [&](ListRow& row) { row.texts[column] = std::move(text); });
}

bool ListModel::SetChecked(RowId id, bool checked) {
  return ChangeRow(id, [checked](ListRow& row) { row.checked = checked; });
}

bool ListModel::SetValue(RowId id, int value) {
  return ChangeRow(id, [value](ListRow& row) { row.value = value; });
}

bool ListModel::SetCheckedAt(std::size_t index, std::uint64_t expectedGeneration, bool checked) {
  Lock lock(mutex_);
  if (generation_ != expectedGeneration || index >= rows_.size()) return false;
  rows_[index].checked = checked;
  NotifyRow(index);
  return true;
}

void ListModel::SetAllChecked(bool checked) {
  Lock lock(mutex_);
  for (ListRow& row : rows_) row.checked = checked;
  Notify(ListChange::Kind::Changed, 0, rows_.size());
}

void ListModel::InvertAllChecks() {
  Lock lock(mutex_);
  for (ListRow& row : rows_) row.checked = !row.checked;
  Notify(ListChange::Kind::Changed, 0, rows_.size());
}

void ListModel::SetAllValues(int value) {
  Lock lock(mutex_);
  for (ListRow& row : rows_) row.value = value;
  Notify(ListChange::Kind::Changed, 0, rows_.size());
}

std::size_t ListModel::RewriteRows(const std::function<bool(ListRow&)>& keep) {
  Lock lock(mutex_);
  // First keep decides on a copy of each row, and only what it dropped or
  // rewrote is noted, so a keep that throws part way leaves the list exactly as
  // it was and no observer hears of it. Then one pass moves each kept row down
  // over the dropped ones, which cannot fail. Linear, and with no copy of the
  // whole list: fresh memory for a million rows would cost more than the work.
  std::vector<bool> drop;
  std::vector<std::pair<std::size_t, ListRow>> rewritten;  // position, new content; by position
  try {
    drop.resize(rows_.size());
    ListRow row;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      row = rows_[i];
      if (!keep(row)) {
        drop[i] = true;
        continue;
      }
      row.id = rows_[i].id;  // a row keeps its identity whatever keep wrote
      if (row != rows_[i]) rewritten.emplace_back(i, std::move(row));
    }
  } catch (...) {
    // The caller's rule failed (or memory ran out): the failure stays here
    // instead of unwinding through whoever asked, typically the window.
    return 0;
  }
  std::size_t kept = 0;
  auto next = rewritten.begin();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (drop[i]) continue;
    if (next != rewritten.end() && next->first == i) rows_[kept] = std::move((next++)->second);
    else if (kept != i) rows_[kept] = std::move(rows_[i]);
    ++kept;
  }
  const std::size_t dropped = rows_.size() - kept;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
  Renumber(0);
  if (dropped > 0) {
    ++generation_;
    Notify(ListChange::Kind::Removed, 0, 0);
  } else {
    Notify(ListChange::Kind::Changed, 0, rows_.size());
  }
  return dropped;
}

void ListModel::RemoveAllRows() {
  Lock lock(mutex_);
  if (rows_.empty()) return;
  rows_.clear();
  rows_.shrink_to_fit();  // a million rows' worth of memory goes back
  ++generation_;
  Notify(ListChange::Kind::Removed, 0, 0);
}

void ListModel::SetOwnColours(CellColour own) {
  Lock lock(mutex_);
  own_ = own;
  Notify(ListChange::Kind::Changed, 0, rows_.size());
}

CellColour ListModel::OwnColours() const {
  Lock lock(mutex_);
  return own_;
}

bool ListModel::SetCellColour(RowId id, int column, Colour text, Colour back, bool useGivenBackground) {
  Lock lock(mutex_);
  const std::size_t index = Find(id);
  if (index == kMissing || !HasColumn(column)) return false;
  const CellColour wanted{text, useGivenBackground ? back : own_.back};
  // A cell in the list's own colours needs no entry; any other has exactly one.
  std::optional<CellColour>& entry = rows_[index].colours[column];
  if (wanted == own_) entry.reset();
  else entry = wanted;
  if (!colouring_) {
    // From now on every uncoloured cell is painted black on the own background.
    colouring_ = true;
    Notify(ListChange::Kind::Changed, 0, rows_.size());
  } else {
    NotifyRow(index);
  }
  return true;
}

void ListModel::ClearCellColours() {
  Lock lock(mutex_);
  if (!colouring_) return;
  colouring_ = false;
  for (ListRow& row : rows_) row.colours = {};
  Notify(ListChange::Kind::Changed, 0, rows_.size());
}

std::optional<CellColour> ListModel::PaintColours(std::size_t index, int column) const {
  Lock lock(mutex_);
  if (index >= rows_.size() || !HasColumn(column) || !colouring_) return std::nullopt;
  if (const auto& entry = rows_[index].colours[column]) return *entry;
  return CellColour{kBlack, own_.back};
}

bool ListModel::TryReserve() {
  Lock lock(mutex_);
  if (reserved_) return false;
  reserved_ = true;
  return true;
}

void ListModel::EndReservation() {
  Lock lock(mutex_);
  reserved_ = false;
}

bool ListModel::IsReserved() const {
  Lock lock(mutex_);
  return reserved_;
}

void ListModel::Renumber(std::size_t from) {
  if (layout_.numberColumn < 0) return;
  for (std::size_t i = from; i < rows_.size(); ++i) rows_[i].texts[layout_.numberColumn] = IntToText(static_cast<long long>(i) + 1);
}

void ListModel::Notify(ListChange::Kind kind, std::size_t first, std::size_t count) {
  const ListChange change{kind, first, count, generation_};
  for (ListObserver* observer : observers_) observer->ListChanged(change);
}

void ListModel::NotifyRow(std::size_t index) { Notify(ListChange::Kind::Changed, index, 1); }

}  // namespace vk
