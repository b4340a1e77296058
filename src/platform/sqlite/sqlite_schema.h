#pragma once
// The store's tables and how a file of an older version is brought up to
// date. PRAGMA user_version holds the version; PRAGMA application_id marks
// the file as the program's own, so a foreign SQLite file is never mistaken
// for one.

#include <sqlite3.h>

#include <string>

#include "platform/sqlite/store_fault.h"

namespace vk {

inline constexpr int kWorkStoreApplicationId = 0x564B4C4E;  // "VKLN"
inline constexpr int kWorkStoreSchemaVersion = 2;

enum class SchemaCheck {
  Usable,      // ours (or a new, empty file), at this version or older
  Unreadable,  // SQLite could not read it (failure says why: no database, corrupt, a lock, I/O)
  NotOurs,     // another program's database
  Newer,       // written by a newer version of the program
};

// What the file open in db is; failure gets SQLite's words (or the mark
// found) when it is not Usable.
SchemaCheck CheckSchema(sqlite3* db, SqliteFailure& failure);

// Brings a usable file to kWorkStoreSchemaVersion, every step from its
// version on, in one transaction. False (nothing changed) on failure.
bool MigrateSchema(sqlite3* db, SqliteFailure& failure);

}  // namespace vk
