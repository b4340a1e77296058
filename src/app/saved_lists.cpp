/*
 * Streams saved rows from the store into the list models batch by batch, and empties both models
 * when either read fails, since earlier batches are already in them.
 */
#include "app/saved_lists.h"

namespace vk {

bool LoadSavedList(WorkStorePort& store, SavedList id, ListModel& list) {
  return store.ReadRows(id, kLoadBatchRows, [&list](const std::vector<ListRow>& batch) { list.AppendSavedRows(batch); });
}

bool LoadSavedLists(WorkStorePort& store, ListModel& segments, ListModel& plates) {
  if (LoadSavedList(store, SavedList::Segments, segments) && LoadSavedList(store, SavedList::Plates, plates))
    return true;
  segments.RemoveAllRows();
  plates.RemoveAllRows();
  return false;
}

}  // namespace vk
