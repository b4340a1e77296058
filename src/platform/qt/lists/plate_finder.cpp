#include "platform/qt/lists/plate_finder.h"

#include <QItemSelectionModel>
#include <QTimer>
#include <optional>

#include "lists/list_layouts.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/qt_text.h"
#include "text/text_routines.h"

namespace vk {

namespace {

// Rows looked at per turn of the event loop: a few milliseconds.
constexpr std::size_t kFindBatch = 20000;

}  // namespace

PlateFinder::PlateFinder(QTableView* list, QLineEdit* edit, QLabel* note)
    : QObject(list), list_(list), edit_(edit), note_(note) {
  connect(edit_, &QLineEdit::textChanged, this, [this] { FindNext(true); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
}

void PlateFinder::FindNext(bool fromCurrent) {
  ++token_;
  shownNeedle_ = edit_->text().trimmed();
  needle_ = ToGbk(shownNeedle_);
  ListTableModel* model = ReportListModel(list_);
  ListModel* plates = model->List();
  if (needle_.empty() || !plates) {
    End(QString());
    return;
  }
  // The walk goes from the row after `after_` to the list's end, then round
  // from the top to lastRow_: every row once, the current row last when
  // looking for the next one.
  const QModelIndex current = list_->currentIndex();
  after_ = lastRow_ = kNoRow;
  if (current.isValid()) {
    const std::size_t at = model->ListIndexOf(current.row());
    after_ = lastRow_ = fromCurrent ? (at > 0 ? plates->IdAt(at - 1) : kNoRow) : plates->IdAt(at);
  }
  wrapped_ = false;
  note_->setText(QString::fromUtf8("查找中…"));
  QTimer::singleShot(0, this, [this, token = token_] { Step(token); });
}

void PlateFinder::Step(std::uint64_t token) {
  if (token != token_) return;
  ListTableModel* model = ReportListModel(list_);
  ListModel* plates = model->List();
  if (!plates) return End(QString());
  std::optional<RowId> found;
  const RowId last = plates->VisitRowsAfter(after_, kFindBatch, [&](const ListRow& row) {
    if (found || (wrapped_ && row.id > lastRow_)) return;
    if (model->Keeps(row) && FindText(row.texts[kPlateNumberColumn], needle_, 1, true) > 0) found = row.id;
  });
  if (found) return Land(*found);
  const bool roundDone = wrapped_ && (last == kNoRow || last >= lastRow_);
  if (roundDone || (last == kNoRow && lastRow_ == kNoRow)) {
    return End(QString::fromUtf8("没有找到包含“%1”的号牌").arg(shownNeedle_));
  }
  if (last == kNoRow) {  // past the end: round from the top
    wrapped_ = true;
    after_ = kNoRow;
  } else {
    after_ = last;
  }
  QTimer::singleShot(0, this, [this, token] { Step(token); });
}

void PlateFinder::Land(RowId id) {
  ListTableModel* model = ReportListModel(list_);
  const std::optional<std::size_t> at = model->List()->IndexOf(id);
  const int row = at ? model->ViewRowOf(*at) : -1;
  if (row < 0) {
    // Gone meanwhile, or not in the view yet: look on from there.
    after_ = id;
    QTimer::singleShot(0, this, [this, token = token_] { Step(token); });
    return;
  }
  const QModelIndex index = model->index(row, kPlateNumberColumn);
  list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  End(wrapped_ ? QString::fromUtf8("已到列表末尾，从头继续查找") : QString());
}

void PlateFinder::End(const QString& note) {
  note_->setText(note);
  emit SearchEnded();
}

}  // namespace vk
