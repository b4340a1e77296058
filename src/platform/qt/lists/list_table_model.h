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
#include <memory>
#include <mutex>
#include <vector>

#include "lists/list_model.h"

namespace vk {

struct ListColumn {
  QString title;
  int width;
};

class ListTableModel : public QAbstractTableModel, private ListObserver {
  Q_OBJECT
 public:
  explicit ListTableModel(std::vector<ListColumn> columns, QObject* parent = nullptr);
  ~ListTableModel() override;

  // Shows list from now on (nullptr: nothing). Holding the shared pointer keeps
  // the list alive as long as the view may ask for it. Window thread only.
  void Bind(std::shared_ptr<ListModel> list);
  ListModel* List() const { return list_.get(); }
  const std::vector<ListColumn>& Columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void ListChanged(const ListChange& change) override;  // any thread, list locked
  void ScheduleSync();                                  // window thread
  void Sync();                                          // window thread

  const std::vector<ListColumn> columns_;
  std::shared_ptr<ListModel> list_;
  int shownRows_ = 0;
  std::uint64_t shownGeneration_ = 0;
  QElapsedTimer sinceSync_;

  std::mutex pendingMutex_;  // guards what ListChanged leaves for Sync
  bool syncPending_ = false;
  bool dirty_ = false;
  std::size_t dirtyFirst_ = 0, dirtyLast_ = 0;
};

}  // namespace vk
