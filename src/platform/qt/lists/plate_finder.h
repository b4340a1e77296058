#pragma once
// The find line of the plate list (Ctrl+F on "查号"): selects and shows the
// next row of the view whose plate holds the typed text. Typing looks from
// the current row on, Enter from the row after it; past the list's end the
// search goes on from the top and says so. The list is looked through a
// batch at a time on the window thread, so a list of millions never stops
// the window; a new search drops the one under way.

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTableView>
#include <cstdint>
#include <string>

#include "lists/list_row.h"

namespace vk {

class PlateFinder : public QObject {
  Q_OBJECT
 public:
  PlateFinder(QTableView* list, QLineEdit* edit, QLabel* note);

  // From the current row (fromCurrent) or from the row after it.
  void FindNext(bool fromCurrent);

 signals:
  void SearchEnded();  // a row was selected, or none holds the text

 private:
  void Step(std::uint64_t token);
  void Land(RowId id);
  void End(const QString& note);

  QTableView* list_;
  QLineEdit* edit_;
  QLabel* note_;
  std::string needle_;  // GBK
  QString shownNeedle_;
  RowId after_ = kNoRow;     // the walk goes on after this row
  RowId lastRow_ = kNoRow;   // after going round, the last row to look at (kNoRow: none)
  bool wrapped_ = false;
  std::uint64_t token_ = 0;  // a new search leaves older scheduled steps without effect
};

}  // namespace vk
