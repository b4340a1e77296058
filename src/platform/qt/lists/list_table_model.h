#pragma once
// A Qt table model that shows one of the logic's lists (ListModel): texts,
// check boxes in the first column, cell colours from the list's colour table,
// the item value under Qt::UserRole. It only observes: the list changes on any
// thread, and the changes reach the view on the window thread, gathered into
// one update at most every few tens of milliseconds, so a run appending a
// million rows never floods the window with notices.

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "lists/list_model.h"

namespace vk {

// A column shown from the row rather than from one of its texts (the plate
// list's "评分"): what it shows, or (toolTip) what its tool tip says.
using ComputedCell = std::function<QVariant(const ListRow& row, bool toolTip)>;

struct ListColumn {
  QString title;
  int width;
  ComputedCell compute = {};  // none: the row's text of this column
};

// Which rows a view shows: every row, or those the rule keeps.
using RowRule = std::function<bool(const ListRow&)>;

class ListTableModel : public QAbstractTableModel, private ListObserver {
  Q_OBJECT
 public:
  explicit ListTableModel(std::vector<ListColumn> columns, QObject* parent = nullptr);
  ~ListTableModel() override;

  // Shows list from now on (nullptr: nothing). Holding the shared pointer keeps
  // the list alive as long as the view may ask for it. Window thread only.
  void Bind(std::shared_ptr<ListModel> list);
  ListModel* List() const { return list_.get(); }

  // Shows only the rows keep accepts (an empty rule: every row) without
  // changing the list, and keeps following its changes: a row enters or
  // leaves the view as soon as what it shows changes. The rows are looked
  // through a batch at a time on the window thread, so the window keeps
  // answering on a list of millions; the view fills as they are found and
  // RowsLookedThrough comes when every row has been looked at.
  void SetRowRule(RowRule keep);
  bool HasRowRule() const { return static_cast<bool>(keep_); }
  bool LookingThroughRows() const { return walking_; }
  // The list position of a row of the view; and the view's row of a list
  // position, -1 when the view does not show it.
  std::size_t ListIndexOf(int row) const;
  int ViewRowOf(std::size_t listIndex) const;
  // Whether the rule keeps row (always without a rule).
  bool Keeps(const ListRow& row) const { return !keep_ || keep_(row); }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  // Makes column a computed one from now on (window thread); the view repaints it.
  void SetComputedColumn(int column, ComputedCell compute);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  void RowsLookedThrough();

 private:
  void ListChanged(const ListChange& change) override;  // any thread, list locked
  void ScheduleSync();                                  // window thread
  void Sync();                                          // window thread
  // With a rule, on the window thread.
  void RestartWalk();                              // an empty view, then the walk from the first row
  void WalkStep(std::uint64_t token);              // one batch of rows
  void Recheck(std::size_t first, std::size_t last);  // list positions already looked at

  std::vector<ListColumn> columns_;
  std::shared_ptr<ListModel> list_;
  int shownRows_ = 0;
  std::uint64_t shownGeneration_ = 0;
  QElapsedTimer sinceSync_;

  // The rule, and what it has found: the list positions shown, ascending,
  // among the first decided_ positions of the list (the row at position
  // decided_ - 1 is lastDecided_); the walk goes on from there.
  RowRule keep_;
  std::vector<std::uint32_t> kept_;
  std::size_t decided_ = 0;
  RowId lastDecided_ = kNoRow;
  bool walking_ = false;
  std::uint64_t walkToken_ = 0;  // a restart leaves older scheduled steps without effect

  std::mutex pendingMutex_;  // guards what ListChanged leaves for Sync
  bool syncPending_ = false;
  bool dirty_ = false;
  std::size_t dirtyFirst_ = 0, dirtyLast_ = 0;
};

}  // namespace vk
