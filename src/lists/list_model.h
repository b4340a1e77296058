#pragma once
// A list of the main window as the logic holds it: rows with their texts, check
// boxes, item values and cell colours, behind one lock, so the window thread
// and any worker (filter, import, exports, check workers) may use it at once.
// The window only shows it (it observes the changes).
//
// Workers address rows by RowId, never by position: a row deleted or removed
// as a repeat while a worker still holds its id simply is not found, so the
// worker's late result is dropped instead of landing on another row.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lists/cell_colour.h"
#include "lists/list_row.h"

namespace vk {

struct ListLayout {
  int columnCount = 1;    // 1 … kMaxListColumns
  int numberColumn = -1;  // column the list itself fills with the row's 1-based position; -1: none
};

// What changed. Positions are those right after the change; `generation` goes
// up whenever rows go away, after which older positions mean nothing.
struct ListChange {
  enum class Kind {
    Appended,  // rows [first, first + count) were added at the end
    Changed,   // rows [first, first + count) show something new
    Removed,   // rows went away (any number, anywhere)
  };
  Kind kind;
  std::size_t first = 0;
  std::size_t count = 0;
  std::uint64_t generation = 0;
};

class ListObserver {
 public:
  virtual ~ListObserver() = default;
  // Called on the thread that changed the list, with the list's lock held: take
  // note and return; never call back into the list from here.
  virtual void ListChanged(const ListChange& change) = 0;
};

// Row count and generation read together.
struct ListShape {
  std::size_t rowCount = 0;
  std::uint64_t generation = 0;
};

class ListModel {
 public:
  explicit ListModel(ListLayout layout);
  ListModel(const ListModel&) = delete;
  ListModel& operator=(const ListModel&) = delete;

  const ListLayout& Layout() const { return layout_; }

  void AddObserver(ListObserver* observer);
  void RemoveObserver(ListObserver* observer);  // no call reaches it once this returns

  // Reading.
  std::size_t RowCount() const;
  ListShape Shape() const;
  RowId IdAt(std::size_t index) const;  // kNoRow when out of range
  std::vector<RowId> Ids() const;       // every row's id, in list order
  std::optional<std::size_t> IndexOf(RowId id) const;
  std::optional<ListRow> Row(RowId id) const;
  std::optional<ListRow> RowAt(std::size_t index) const;
  // The row at index as a view shows it: each text longer than maxTextBytes
  // cut at a character and ended by "…", so painting a cell costs the same
  // however long its text is.
  std::optional<ListRow> ShownRowAt(std::size_t index, std::size_t maxTextBytes) const;
  std::string Text(RowId id, int column) const;  // "" when the row is gone
  // Visits every row in order under the lock; visit must not call the list.
  void ForEachRow(const std::function<void(const ListRow&)>& visit) const;
  // One batch of a long walk: visits, under the lock, up to count rows in
  // order after the row with id `after` (kNoRow: from the first row), and lets
  // go of the lock before returning, so a walk over a million rows never keeps
  // the window from the list for long. The next batch starts after the id
  // returned, wherever that row is by then, or if it went: rows removed in
  // between are not met, rows appended in between are. Returns the id of the
  // last row visited, kNoRow when none was left. visit must not call the list.
  RowId VisitRowsAfter(RowId after, std::size_t count, const std::function<void(const ListRow&)>& visit) const;

  // Appending. The list gives the ids (consecutive) and, when the layout has a
  // number column, writes each row's position there. The given ids and colours
  // are ignored. Returns the first new id, kNoRow for no rows.
  RowId Append(ListRow row);
  RowId AppendRows(std::vector<ListRow> rows);

  // Writing one row; false when the row is gone or the column does not exist.
  bool SetText(RowId id, int column, std::string text);
  bool SetChecked(RowId id, bool checked);
  bool SetValue(RowId id, int value);
  // The window's tick on the row at index as its view last showed the list:
  // set only while the list's generation is still expectedGeneration (no rows
  // went away since, so index still names the row the user saw), checked and
  // set in one step. False when stale or out of range.
  bool SetCheckedAt(std::size_t index, std::uint64_t expectedGeneration, bool checked);

  // Writing every row.
  void SetAllChecked(bool checked);
  void InvertAllChecks();
  void SetAllValues(int value);

  // Visits every row in order under the lock; `keep` may rewrite the row's
  // texts, check box, value and colours (not its id) and returns false to drop
  // it. Kept rows keep their order and are renumbered. Linear in the rows.
  // Returns the number of rows dropped. keep must not call the list. When keep
  // throws, the list stays exactly as it was, observers hear nothing and 0 is
  // returned: nothing thrown reaches the caller.
  std::size_t RewriteRows(const std::function<bool(ListRow&)>& keep);
  void RemoveAllRows();

  // Cell colours. The list's own colours are its text colour and the colour
  // behind its text; a cell whose colours equal them needs no entry.
  void SetOwnColours(CellColour own);
  CellColour OwnColours() const;
  // Gives one cell its colours (useGivenBackground false: the list's own
  // background). Once any cell has been coloured, cells without colours of
  // their own show black text on the list's own background until
  // ClearCellColours. False when the row is gone.
  bool SetCellColour(RowId id, int column, Colour text, Colour back, bool useGivenBackground);
  void ClearCellColours();
  // How to paint (index, column): its own entry; black on the list's own
  // background while colouring is on; nothing (the view's defaults) otherwise.
  std::optional<CellColour> PaintColours(std::size_t index, int column) const;

  // Exclusive use of the whole list by one long job (a filter run reading the
  // segments, a collection refilling them), so neither empties or reads the
  // list under the other. True when this caller now holds it.
  bool TryReserve();
  void EndReservation();
  bool IsReserved() const;

 private:
  using Lock = std::lock_guard<std::mutex>;
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  std::size_t Find(RowId id) const;  // position of the row, kMissing when gone; under the lock
  bool ChangeRow(RowId id, const std::function<void(ListRow&)>& change);  // one row, then its notice
  bool HasColumn(int column) const { return column >= 0 && column < layout_.columnCount; }
  void Renumber(std::size_t from);  // under the lock
  void Notify(ListChange::Kind kind, std::size_t first, std::size_t count);
  void NotifyRow(std::size_t index);

  const ListLayout layout_;
  mutable std::mutex mutex_;
  // Ordered by id. A deque, so that appending never moves the rows already
  // there: a vector's doubling would copy a million rows with the lock held
  // while the window waits to paint.
  std::deque<ListRow> rows_;
  RowId nextId_ = 1;
  std::uint64_t generation_ = 0;
  std::vector<ListObserver*> observers_;
  CellColour own_;
  bool colouring_ = false;
  bool reserved_ = false;
};

}  // namespace vk
