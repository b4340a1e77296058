#pragma once
// Opening the store velkarin.db in a data folder.
//
// For writing, a lock (flock on velkarin.db.lock beside it) is taken first
// and held as long as the store is open, so the window and the command line
// never write it at the same time: the second one leaves it alone. A file
// that cannot be opened or read (damaged, from a newer version, not ours) is
// renamed velkarin.db.damaged-<yyyyMMdd-HHmmss> (its -wal and -shm with it)
// and a new, empty store takes its place: nothing is ever deleted.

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
    Unwritable,  // Write only: the folder takes no files
    Unreadable,  // the file cannot be used (Read), or not even a new one could be made (Write)
  };
  Outcome outcome = Outcome::Unreadable;
  std::unique_ptr<SqliteWorkStore> store;
  // UTF-8 lines for the log: what was moved aside and where, why nothing is
  // kept this run.
  std::vector<std::string> notes;
  StoreLockHolder holder;  // InUse: the program that holds the lock, when it is known
};

std::string WorkStorePath(const std::string& folder);

WorkStoreOpening OpenWorkStore(const std::string& folder, StoreUse use);

// The open store turned out unreadable (reason: SQLite's words): closes it,
// moves the file aside and opens a new one in its place, keeping the lock.
WorkStoreOpening ReplaceDamagedStore(std::unique_ptr<SqliteWorkStore> store, const std::string& reason);

}  // namespace vk
