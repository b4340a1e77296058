#pragma once
// Helpers for the list, filter and plate-file tests: building rows, reading a
// list back, waiting for a worker to fill a list, and a scratch folder.

#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"
#include "lists/list_layouts.h"
#include "lists/list_model.h"

namespace vk::test {

inline ListRow PlateRow(std::string plate, std::string note = {}, bool checked = false, int status = kNoAnswer) {
  ListRow row;
  row.texts[kPlateNumberColumn] = std::move(plate);
  row.texts[kNoteColumn] = std::move(note);
  row.checked = checked;
  row.value = status;
  return row;
}

inline ListRow SegmentRow(std::string segment, std::string date, bool checked) {
  ListRow row;
  row.texts[kSegmentTextColumn] = std::move(segment);
  row.texts[kReleaseDateColumn] = std::move(date);
  row.checked = checked;
  return row;
}

// Every row's text of one column, in list order.
inline std::vector<std::string> ColumnTexts(const ListModel& list, int column) {
  std::vector<std::string> texts;
  list.ForEachRow([&](const ListRow& row) { texts.push_back(row.texts[column]); });
  return texts;
}

// Observes a list and lets a test wait until appends have brought it to a
// number of rows. It never calls the list while holding its own lock: the list
// calls it with the list's lock held.
class ListWatcher : public ListObserver {
 public:
  explicit ListWatcher(ListModel& list) : list_(list), rows_(list.RowCount()) { list_.AddObserver(this); }
  ~ListWatcher() override { list_.RemoveObserver(this); }

  void ListChanged(const ListChange& change) override {
    std::lock_guard lock(mutex_);
    changes.push_back(change);
    if (change.kind == ListChange::Kind::Appended) rows_ = change.first + change.count;
    changed_.notify_all();
  }
  bool WaitForRows(std::size_t count, std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return rows_ >= count; });
  }
  std::vector<ListChange> Changes() {
    std::lock_guard lock(mutex_);
    return changes;
  }

 private:
  ListModel& list_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t rows_;
  std::vector<ListChange> changes;
};

// A fresh folder under the system's temporary folder, removed with its contents.
}  // namespace vk::test
