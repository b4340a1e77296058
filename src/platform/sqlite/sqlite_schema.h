#pragma once
// The store's tables and how a file of an older version is brought up to
// date. PRAGMA user_version holds the version; PRAGMA application_id marks
// the file as the program's own, so a foreign SQLite file is never mistaken
// for one.

#include <sqlite3.h>

#include <string>

namespace vk {

inline constexpr int kWorkStoreApplicationId = 0x564B4C4E;  // "VKLN"
inline constexpr int kWorkStoreSchemaVersion = 2;

enum class SchemaCheck {
  Usable,    // ours (or a new, empty file), at this version or older
  NotOurs,   // another program's file, or no database at all
  Newer,     // written by a newer version of the program
};

// What the file open in db is. error gets SQLite's words when it cannot be read.
SchemaCheck CheckSchema(sqlite3* db, std::string& error);

// Brings a usable file to kWorkStoreSchemaVersion, every step from its
// version on, in one transaction. False (nothing changed) on failure.
bool MigrateSchema(sqlite3* db, std::string& error);

}  // namespace vk
