#include "platform/qt/lists/list_table_model.h"

#include <QBrush>
#include <QColor>
#include <QTimer>
#include <algorithm>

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
}

int ListTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int ListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
  if (!list_ || !index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      std::optional<ListRow> r =
          list_->ShownRowAt(row, role == Qt::DisplayRole ? kShownTextBytes : kToolTipTextBytes);
      return r ? QVariant(FromGbk(r->texts[column])) : QVariant();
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
      return ToBrush(role == Qt::ForegroundRole ? paint->text : paint->back);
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
  if (!list_->SetCheckedAt(static_cast<std::size_t>(index.row()), shownGeneration_,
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
    beginResetModel();
    shownRows_ = rows;
    shownGeneration_ = shape.generation;
    endResetModel();
    return;
  }
  if (rows > shownRows_) {
    beginInsertRows(QModelIndex(), shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
  }
  if (dirty && shownRows_ > 0) {
    const int top = static_cast<int>(std::min<std::size_t>(first, shownRows_ - 1));
    const int bottom = static_cast<int>(std::min<std::size_t>(last, shownRows_ - 1));
    emit dataChanged(index(top, 0), index(bottom, columnCount() - 1));
  }
}

}  // namespace vk
