#include "platform/qt/lists/list_table_model.h"

#include <QBrush>
#include <QColor>
#include <QTimer>
#include <algorithm>

#include "lists/list_layouts.h"
#include "lists/plate_result.h"
#include "lists/readable_text.h"
#include "platform/qt/qt_text.h"

namespace vk {

namespace {

// Updates of the view come at most this often while a list keeps changing.
constexpr qint64 kSyncIntervalMs = 50;

// What a cell shows of its text, and its tool tip: far more than the column
// can hold, and little enough that painting a row never depends on how long
// an imported line was.
constexpr std::size_t kShownTextBytes = 256;
constexpr std::size_t kToolTipTextBytes = 2048;

// A view with a rule looks through this many rows per turn of the event loop
// (a few milliseconds), and looks through the whole list again rather than
// row by row when more rows than this changed at once.
constexpr std::size_t kWalkBatch = 32768;
constexpr std::size_t kRecheckLimit = 4096;

QBrush ToBrush(Colour colour) { return QBrush(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour))); }

}  // namespace

ListTableModel::ListTableModel(std::vector<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

ListTableModel::~ListTableModel() {
  // After this no change reaches us; updates already posted die with us.
  if (list_) list_->RemoveObserver(this);
}

void ListTableModel::Bind(std::shared_ptr<ListModel> list) {
  beginResetModel();
  if (list_) list_->RemoveObserver(this);
  list_ = std::move(list);
  shownRows_ = 0;
  if (list_) {
    list_->AddObserver(this);
    const ListShape shape = list_->Shape();
    shownRows_ = static_cast<int>(shape.rowCount);
    shownGeneration_ = shape.generation;
  }
  endResetModel();
  if (keep_) RestartWalk();
}

void ListTableModel::SetRowRule(RowRule keep) {
  keep_ = std::move(keep);
  if (keep_) {
    RestartWalk();
    return;
  }
  ++walkToken_;
  walking_ = false;
  beginResetModel();
  kept_.clear();
  const ListShape shape = list_ ? list_->Shape() : ListShape{};
  shownRows_ = static_cast<int>(shape.rowCount);
  shownGeneration_ = shape.generation;
  endResetModel();
  emit RowsLookedThrough();
}

std::size_t ListTableModel::ListIndexOf(int row) const {
  return keep_ ? kept_[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
}

int ListTableModel::ViewRowOf(std::size_t listIndex) const {
  if (!keep_) return listIndex < static_cast<std::size_t>(shownRows_) ? static_cast<int>(listIndex) : -1;
  const auto at = std::lower_bound(kept_.begin(), kept_.end(), listIndex);
  return at != kept_.end() && *at == listIndex ? static_cast<int>(at - kept_.begin()) : -1;
}

int ListTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return keep_ ? static_cast<int>(kept_.size()) : shownRows_;
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void ListTableModel::SetComputedColumn(int column, ComputedCell compute) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[column].compute = std::move(compute);
  if (rowCount() > 0) emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
  if (!list_ || !index.isValid()) return {};
  const std::size_t row = ListIndexOf(index.row());
  const int column = index.column();
  if (const ComputedCell& compute = columns_[column].compute) {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    std::optional<ListRow> r = list_->ShownRowAt(row, kShownTextBytes);
    return r ? compute(*r, role == Qt::ToolTipRole) : QVariant();
  }
  if (column >= list_->Layout().columnCount) return {};  // a computed column not wired yet
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      std::optional<ListRow> r =
          list_->ShownRowAt(row, role == Qt::DisplayRole ? kShownTextBytes : kToolTipTextBytes);
      if (!r) return {};
      // The result cell's tooltip also tells when its result came.
      if (role == Qt::ToolTipRole && column == kPlateNumberColumn)
        if (const std::string time = AnswerTimeText(*r); !time.empty())
          return FromGbk(r->texts[column] + "\n" + time);
      return FromGbk(r->texts[column]);
    }
    case Qt::CheckStateRole: {
      if (column != 0) return {};
      std::optional<ListRow> r = list_->ShownRowAt(row, 0);  // the texts are not wanted
      return r ? QVariant(r->checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
      std::optional<CellColour> paint = list_->PaintColours(row, column);
      if (!paint) return {};
      // The colours mean the results; the text on them is made to read well.
      return ToBrush(role == Qt::ForegroundRole ? ReadableTextColour(paint->text, paint->back) : paint->back);
    }
    case Qt::UserRole: {
      std::optional<ListRow> r = list_->ShownRowAt(row, 0);
      return r ? QVariant(r->value) : QVariant();
    }
    default: return {};
  }
}

bool ListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!list_ || !index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
  // Refused when rows went away since the view last caught up: its row
  // positions then point at other rows, and the tick would land on the wrong
  // plate. The list checks and ticks in one step, so no worker can empty and
  // refill it in between.
  if (!list_->SetCheckedAt(ListIndexOf(index.row()), shownGeneration_,
                           value.value<Qt::CheckState>() == Qt::Checked))
    return false;
  emit dataChanged(index, index, {Qt::CheckStateRole});  // the user sees the tick at once
  return true;
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(columns_.size()))
    return {};
  return columns_[section].title;
}

void ListTableModel::ListChanged(const ListChange& change) {
  std::lock_guard lock(pendingMutex_);
  if (change.kind == ListChange::Kind::Changed && change.count > 0) {
    const std::size_t last = change.first + change.count - 1;
    dirtyFirst_ = dirty_ ? std::min(dirtyFirst_, change.first) : change.first;
    dirtyLast_ = dirty_ ? std::max(dirtyLast_, last) : last;
    dirty_ = true;
  }
  if (syncPending_) return;  // the coming update takes this change along
  syncPending_ = true;
  QMetaObject::invokeMethod(this, [this] { ScheduleSync(); }, Qt::QueuedConnection);
}

void ListTableModel::ScheduleSync() {
  const qint64 wait = sinceSync_.isValid() ? std::max<qint64>(0, kSyncIntervalMs - sinceSync_.elapsed()) : 0;
  QTimer::singleShot(static_cast<int>(wait), this, [this] { Sync(); });
}

void ListTableModel::Sync() {
  bool dirty;
  std::size_t first, last;
  {
    std::lock_guard lock(pendingMutex_);
    dirty = std::exchange(dirty_, false);
    first = dirtyFirst_;
    last = dirtyLast_;
    syncPending_ = false;
  }
  sinceSync_.restart();
  if (!list_) return;
  const ListShape shape = list_->Shape();
  const int rows = static_cast<int>(shape.rowCount);
  if (shape.generation != shownGeneration_ || rows < shownRows_) {
    // Rows went away: positions the view knows mean nothing any more.
    if (keep_) {
      RestartWalk();
      return;
    }
    beginResetModel();
    shownRows_ = rows;
    shownGeneration_ = shape.generation;
    endResetModel();
    return;
  }
  if (rows > shownRows_ && keep_) {
    shownRows_ = rows;
    if (!walking_) {  // the walk takes the new rows along
      walking_ = true;
      QTimer::singleShot(0, this, [this, token = walkToken_] { WalkStep(token); });
    }
  }
  if (rows > shownRows_) {
    beginInsertRows(QModelIndex(), shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
  }
  if (dirty && keep_) {
    Recheck(first, last);
  } else if (dirty && shownRows_ > 0) {
    const int top = static_cast<int>(std::min<std::size_t>(first, shownRows_ - 1));
    const int bottom = static_cast<int>(std::min<std::size_t>(last, shownRows_ - 1));
    emit dataChanged(index(top, 0), index(bottom, columnCount() - 1));
  }
}

void ListTableModel::RestartWalk() {
  beginResetModel();
  kept_.clear();
  decided_ = 0;
  lastDecided_ = kNoRow;
  const ListShape shape = list_ ? list_->Shape() : ListShape{};
  shownRows_ = static_cast<int>(shape.rowCount);
  shownGeneration_ = shape.generation;
  endResetModel();
  walking_ = true;
  QTimer::singleShot(0, this, [this, token = ++walkToken_] { WalkStep(token); });
}

void ListTableModel::WalkStep(std::uint64_t token) {
  if (token != walkToken_ || !keep_) return;
  if (!list_) {
    walking_ = false;
    emit RowsLookedThrough();
    return;
  }
  std::vector<std::uint32_t> found;
  std::size_t position = decided_;
  const RowId last = list_->VisitRowsAfter(lastDecided_, kWalkBatch, [&](const ListRow& row) {
    if (keep_(row)) found.push_back(static_cast<std::uint32_t>(position));
    ++position;
  });
  // Rows went away since the view last knew the list: the positions counted
  // from there are not the rows'.
  if (list_->Shape().generation != shownGeneration_) {
    RestartWalk();
    return;
  }
  if (last == kNoRow) {
    walking_ = false;
    emit RowsLookedThrough();
    return;
  }
  decided_ = position;
  lastDecided_ = last;
  if (!found.empty()) {
    const int at = static_cast<int>(kept_.size());
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(found.size()) - 1);
    kept_.insert(kept_.end(), found.begin(), found.end());
    endInsertRows();
  }
  QTimer::singleShot(0, this, [this, token] { WalkStep(token); });
}

void ListTableModel::Recheck(std::size_t first, std::size_t last) {
  // Rows the walk has not reached yet it decides on when it gets there.
  if (first >= decided_) return;
  last = std::min(last, decided_ - 1);
  if (last - first + 1 > kRecheckLimit) {
    RestartWalk();
    return;
  }
  int row = static_cast<int>(std::lower_bound(kept_.begin(), kept_.end(), first) - kept_.begin());
  const int firstRow = row;
  for (std::size_t p = first; p <= last; ++p) {
    const std::optional<ListRow> r = list_->RowAt(p);
    const bool now = r && keep_(*r);
    const bool was = row < static_cast<int>(kept_.size()) && kept_[row] == p;
    if (was == now) {
      row += was ? 1 : 0;
    } else if (was) {
      beginRemoveRows(QModelIndex(), row, row);
      kept_.erase(kept_.begin() + row);
      endRemoveRows();
    } else {
      beginInsertRows(QModelIndex(), row, row);
      kept_.insert(kept_.begin() + row, static_cast<std::uint32_t>(p));
      endInsertRows();
      ++row;
    }
  }
  if (row > firstRow) emit dataChanged(index(firstRow, 0), index(row - 1, columnCount() - 1));
}

}  // namespace vk
