#pragma once
// Bringing the saved lists back at start.

#include "lists/list_model.h"
#include "ports/work_store_port.h"

namespace vk {

// Rows handed to the list at a time while loading: the window shows the
// first of them while the rest come.
inline constexpr std::size_t kLoadBatchRows = 16384;

// Appends the saved rows of id to list, with their colours. False when the
// store could not be read (the rows read until then stay).
bool LoadSavedList(WorkStorePort& store, SavedList id, ListModel& list);

// Both lists of the window: the segments, then the plates. False when the
// store could not be read; the lists are then emptied again, so the program
// never starts from half a list.
bool LoadSavedLists(WorkStorePort& store, ListModel& segments, ListModel& plates);

}  // namespace vk
