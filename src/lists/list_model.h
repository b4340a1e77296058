#pragma once
// A list of the main window as the logic holds it: rows with their texts, check
// boxes, item values and cell colours, behind one lock, so the window thread
// and any worker (filter, import, exports, check workers) may use it at once.
// The window only shows it (it observes the changes).
//
// Workers address rows by RowId, never by position: a row deleted or removed
// as a repeat while a worker still holds its id simply is not found, so the
// worker's late result is dropped instead of landing on another row.
//
// The window reads rows under the lock to paint them, so the lock is never
// held for long on a large list: the bulk rewrite decides with the lock let
// go and holds it only to apply, and long walks go a batch at a time
// (VisitRowsAfter; ForEachRow holds the lock for the whole walk).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lists/cell_colour.h"
#include "lists/list_row.h"
#include "lists/row_colourings.h"
#include "lists/row_store.h"
#include "lists/stored_row.h"

namespace vk {

class ListUndo;
struct RowEdit;

struct ListLayout {
  int columnCount = 1;  // 1 … kMaxListColumns, at most kStoredTexts besides the number column
  // The column whose text is the row's 1-based position, made by the list
  // whenever a row is read (nothing is stored, so removals renumber nothing);
  // -1: none. Writes to it are ignored or refused.
  int numberColumn = -1;
};

// What changed. Positions are those right after the change; `generation` goes
// up whenever rows go away, after which older positions mean nothing.
struct ListChange {
  enum class Kind {
    Appended,  // rows [first, first + count) were added at the end
    Changed,   // rows [first, first + count) show something new
    Removed,   // rows went away (any number, anywhere), came back between others
               // (an undo), or changed their order: every position is new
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

  // Appending. The list gives the ids (consecutive). The given ids, colours
  // and number column texts are ignored. Returns the first new id, kNoRow for
  // no rows. The rows are copied in, so a caller appending batch after batch
  // may fill the same rows again.
  RowId Append(const ListRow& row);
  RowId AppendRows(const std::vector<ListRow>& rows);
  // As AppendRows, but the rows keep their cell colours and answer times:
  // rows saved at the end of a run coming back at the next start.
  RowId AppendSavedRows(const std::vector<ListRow>& rows);

  // Writing one row; false when the row is gone, or the column does not exist
  // or is the number column.
  bool SetText(RowId id, int column, std::string text);
  bool SetChecked(RowId id, bool checked);
  bool SetValue(RowId id, int value);  // -128 … 127
  // When the row's check result came (a LocalTimeCount, 0 for none).
  bool SetAnswerTime(RowId id, std::int64_t count);
  // The window's tick on the row at index as its view last showed the list:
  // set only while the list's generation is still expectedGeneration (no rows
  // went away since, so index still names the row the user saw), checked and
  // set in one step. False when stale or out of range.
  bool SetCheckedAt(std::size_t index, std::uint64_t expectedGeneration, bool checked);

  // Writing every row.
  void SetAllChecked(bool checked);
  void InvertAllChecks();
  void SetAllValues(int value);

  // Lets keep decide on every row present at the start, in order: keep gets a
  // copy of the row, may rewrite its texts, check box, value and colours (not
  // its id or number) and returns false to drop it. Kept rows keep their order.
  // Linear in the rows. Returns the number of rows dropped.
  //
  // keep runs with the lock let go (rows are copied a batch at a time), so the
  // window paints and workers write meanwhile; then one short step under the
  // lock applies the decisions to the rows as they are by then: a dropped row
  // goes, a kept one gets exactly the fields keep changed (every other field
  // keeps what was written meanwhile, a worker's colour or status say), a row
  // that went meanwhile is passed over and rows appended meanwhile stay as they
  // are. When keep throws, nothing is applied, observers hear nothing and 0 is
  // returned: nothing thrown reaches the caller.
  //
  // With undo, what it dropped and the former fields of what keep changed go
  // into undo (what was there before goes), so Undo can give them back.
  std::size_t RewriteRows(const std::function<bool(ListRow&)>& keep, ListUndo* undo = nullptr);
  // The same, with keep deciding a batch of rows at a time: it sets kept[i]
  // (true to keep) for rows[i], which it may change as above. For a rule that
  // gains from seeing the rows ahead, such as one that starts the memory it
  // will read next on its way.
  using BatchRule = std::function<void(std::span<ListRow> rows, std::span<bool> kept)>;
  std::size_t RewriteRowBatches(const BatchRule& keep, ListUndo* undo = nullptr);
  // Every row goes; with undo, the rows themselves move into it.
  void RemoveAllRows(ListUndo* undo = nullptr);

  // Puts the rows in a new order: the row at position order[i] goes to
  // position i. order holds each position below its size once, and the list
  // must still be at generation (its rows neither removed nor reordered
  // since they were read); rows appended since stay at the end. The rows get
  // new ids, in the new order (ids grow along the list), so an id taken
  // before no longer finds its row. Observers hear Removed with a new
  // generation: every position is new. False, and nothing changed, when order
  // is not such a permutation or the list moved on. With undo, the way back
  // goes into it.
  bool ReorderRows(const std::vector<std::uint32_t>& order, std::uint64_t generation, ListUndo* undo = nullptr);

  // Gives back what undo kept: removed rows return between the rows they
  // stood between (rows appended since stay at the end) with their ids,
  // texts, ticks, values and colours; rewritten rows get their former fields
  // back; a reordering is reversed. Observers hear the change as any other
  // (Appended when every row came back after the last one, otherwise Removed
  // with a new generation; Changed for rewritten rows). Empties undo. False,
  // and nothing changed, when undo is empty or stale: rows were removed or
  // reordered since (it is left as it is).
  bool Undo(ListUndo& undo);

  // Cell colours. The list's own colours are its text colour and the colour
  // behind its text; a cell whose colours equal them needs no entry.
  void SetOwnColours(CellColour own);
  CellColour OwnColours() const;
  // Gives one cell its colours (useGivenBackground false: the list's own
  // background). Once any cell has been coloured, cells without colours of
  // their own show black text on the list's own background until
  // ClearCellColours. False when the row is gone. Each row holds an index into
  // the list's table of distinct colourings (RowColourings), which keeps every
  // colouring made until ClearCellColours or RemoveAllRows.
  bool SetCellColour(RowId id, int column, Colour text, Colour back, bool useGivenBackground);
  // Every cell loses its colours and every row its answer time (the results
  // they showed are gone).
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
  struct SeenRow;  // a row copied for keep (list_rewrite.cpp)
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  // Under the lock.
  std::size_t Find(RowId id) const;        // position of the row, kMissing when gone
  std::size_t FirstAfter(RowId id) const;  // position of the first row with a larger id
  void Read(std::size_t index, ListRow& into) const;  // into's strings keep their memory
  bool ChangeRow(RowId id, const std::function<void(StoredRow&)>& change);  // one row, then its notice
  // Without the lock: the layout alone decides.
  void Fill(const StoredRow& row, const RowColours& colours, std::size_t index, ListRow& into) const;
  StoredRow Store(const ListRow& row) const;  // without id, colours or number
  bool HasColumn(int column) const { return column >= 0 && column < layout_.columnCount; }
  // Where the row keeps the column's text; -1 for the number column and for
  // columns the layout does not have.
  int SlotOf(int column) const { return column >= 0 && column < kMaxListColumns ? slots_[column] : -1; }
  // Taking the lock. ReadBatch copies up to count rows after the row `after`
  // with ids below `end` into batch, and returns how many.
  std::size_t ReadBatch(RowId after, RowId end, std::size_t count, std::vector<SeenRow>& batch) const;
  RowEdit EditOf(const SeenRow& seen, const ListRow& row) const;  // what keep changed; no fields: nothing
  std::size_t ApplyEdits(const std::vector<RowId>& drops, std::vector<RowEdit>& edits, ListUndo* undo);
  // Under the lock (list_undo.cpp): moves the rows of `back` into place by id;
  // room for them was made. Their colourings go through remap.
  void MergeRows(RowStore& back, const std::vector<std::uint32_t>& remap);
  void PermuteRows(const std::vector<std::uint32_t>& order, std::vector<bool>& placed);
  void Notify(ListChange::Kind kind, std::size_t first, std::size_t count);
  void NotifyRow(std::size_t index);
  RowId AppendKeeping(const std::vector<ListRow>& rows, bool keepColours);

  const ListLayout layout_;
  std::array<int, kMaxListColumns> slots_;  // see SlotOf
  mutable std::mutex mutex_;
  RowStore rows_;  // ordered by id
  RowColourings colourings_;
  RowId nextId_ = 1;
  std::uint64_t generation_ = 0;
  std::vector<ListObserver*> observers_;
  CellColour own_;
  bool colouring_ = false;
  bool reserved_ = false;
};

}  // namespace vk
