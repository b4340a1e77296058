#pragma once
// Where the user's work is kept between runs: the rows of the two lists, in
// list order, and the window's choices (the 包含/不包含 texts, the region, the
// line, the page in front). The lists in memory stay the one truth the views
// read; the store only follows them (StoreWriter) and gives them back at the
// next start (LoadSavedList).
//
// Rows are addressed by their 0-based position in their list. Row texts are
// kept as the list holds them (GBK); the choices are UTF-8.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lists/list_row.h"

namespace vk {

enum class SavedList : int {
  Segments = 1,  // 超级列表框1
  Plates = 2,    // 超级列表框3
};

// Why a call of the store failed. Only Damaged is a fault of the file
// itself (not a database, corrupt, a newer version's or another program's):
// such a file is put aside. Every other fault passes with the disk, the
// folder's rights or the other program, so the file stays where it is.
enum class StoreFault {
  None,
  Damaged,
  DiskFull,
  ReadOnly,  // the file or its folder takes no writes
  Busy,      // locked by another connection
  Io,        // an input/output error of the system
  Other,
};

class WorkStorePort {
 public:
  virtual ~WorkStorePort() = default;

  // Hands the rows of list to take in list order, up to batchRows at a
  // time, each row with its texts, tick, value and colours (ids are left
  // kNoRow: the list gives its own). False when the store could not be read;
  // rows handed before that stay handed.
  virtual bool ReadRows(SavedList list, std::size_t batchRows,
                        const std::function<void(const std::vector<ListRow>& batch)>& take) = 0;
  virtual bool CountRows(SavedList list, std::size_t& count) = 0;  // false when unreadable
  virtual std::map<std::string, std::string> ReadChoices() = 0;

  // One write: whatever is put between BeginWrite and CommitWrite lands
  // together or not at all, so a killed process leaves the last committed
  // state, never a mix. Any false: CancelWrite, and nothing of it landed.
  virtual bool BeginWrite() = 0;
  virtual bool PutRow(SavedList list, std::size_t position, const ListRow& row) = 0;  // added or replaced
  virtual bool RemoveRowsFrom(SavedList list, std::size_t position) = 0;  // that row and every one after it
  virtual bool PutChoice(const std::string& name, const std::string& value) = 0;
  virtual bool CommitWrite() = 0;
  virtual void CancelWrite() = 0;

  // The last call that failed: why, and in plain words for the log and the
  // command line (UTF-8, one line). Kept until another call fails, so a
  // CancelWrite after the failure does not change them.
  virtual StoreFault LastFault() const = 0;
  virtual std::string LastFaultText() const = 0;
  // The store turned out Damaged: its file goes aside (nothing is deleted)
  // and the store carries on in a new, empty one. noteUtf8 says what was done
  // and where. False when no new store could be made: nothing is kept then.
  virtual bool ReplaceDamaged(std::string& noteUtf8) = 0;
};

}  // namespace vk
