#pragma once
// Opening the store velkarin.db in a data folder.
//
// For writing, a lock (flock on velkarin.db.lock beside it) is taken first
// and held as long as the store is open, so the window and the command line
// never write it at the same time: the second one leaves it alone. A file
// that is damaged (not a database, corrupt, from a newer version, another
// program's) is renamed velkarin.db.damaged-<yyyyMMdd-HHmmss> (its -wal and
// -shm with it) and a new, empty store takes its place: nothing is ever
// deleted. A file that cannot be used for any other reason (a full disk, a
// read-only file or folder, a lock, an I/O error) stays where it is.

#include <memory>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_work_store.h"
#include "platform/sqlite/store_lock_holder.h"

namespace vk {

inline constexpr const char* kWorkStoreFileName = "velkarin.db";

enum class StoreUse {
  Write,  // the lock, the file created, moved aside when unreadable, migrated
  Read,   // no lock, nothing created or moved: for reading alone
};

struct WorkStoreOpening {
  enum class Outcome {
    Opened,      // store is set (after moving a damaged file aside, a new one)
    Missing,     // Read only: there is no store yet
    InUse,       // Write only: another program holds the lock
    Unwritable,  // Write only: the folder or the file takes no writes now (fault says why); the file stays
    Unreadable,  // the file cannot be used (Read), or not even a new one could be made (Write)
  };
  Outcome outcome = Outcome::Unreadable;
  StoreFault fault = StoreFault::None;  // why it failed, when it did
  std::unique_ptr<SqliteWorkStore> store;
  // UTF-8 lines for the log: what was moved aside and where, why nothing is
  // kept this run.
  std::vector<std::string> notes;
  StoreLockHolder holder;  // InUse: the program that holds the lock, when it is known
};

std::string WorkStorePath(const std::string& folder);

WorkStoreOpening OpenWorkStore(const std::string& folder, StoreUse use);

// For a store holding the lock whose file turned out damaged (detail: why),
// its connection closed: moves the file aside and opens a new one in its
// place. Null when none could be made; note says what was done either way.
sqlite3* OpenInPlaceOfDamaged(const std::string& path, const std::string& detail, std::string& note);

}  // namespace vk
