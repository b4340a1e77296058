#pragma once
// What a failed SQLite call means for the store, and every sentence the
// store says about its faults (UTF-8, Chinese), in one place.

#include <sqlite3.h>

#include <string>

#include "ports/work_store_port.h"

namespace vk {

// One failure as SQLite told it, taken at once: a later call (a rollback)
// would overwrite SQLite's own record of it.
struct SqliteFailure {
  int code = SQLITE_OK;  // extended result code
  int systemErrno = 0;   // the system's error behind an I/O failure, 0 when none
  std::string message;   // SQLite's words
};

SqliteFailure FailureOf(sqlite3* db);
// A failure with SQLite's words for code (sqlite3_open_v2 before a handle exists).
SqliteFailure FailureOfCode(int code);

// The fault behind a failure: the file's own (corrupt, not a database) or
// the disk's, the folder's or another program's.
StoreFault FaultOf(const SqliteFailure& failure);

// The sentence for a fault of the store at path; detail is SQLite's words
// (or why the file is not ours), shown for a damaged file and an I/O error.
std::string StoreFaultText(StoreFault fault, const std::string& path, const std::string& detail);

// A damaged file moved aside to aside; a new, empty store starts.
std::string MovedAsideText(const std::string& detail, const std::string& aside);
// A damaged file that could not even be moved aside.
std::string NotMovedAsideText(const std::string& detail, const std::string& path);
// After moving a damaged file aside, no new store could be made either.
std::string NoNewStoreText(const std::string& detail);

// Why a file is not the program's store (detail: SQLite's words or the mark found).
std::string NotOursText(const std::string& detail);
std::string NewerVersionText(const std::string& detail);

}  // namespace vk
