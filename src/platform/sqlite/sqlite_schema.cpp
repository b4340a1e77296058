#include "platform/sqlite/sqlite_schema.h"

#include <array>

namespace vk {

namespace {

// Step n brings a file of version n to version n + 1. A new step goes at the
// end and kWorkStoreSchemaVersion goes up by one; old steps never change, as
// files out there were made by them.
constexpr std::array<const char*, kWorkStoreSchemaVersion> kSteps = {
    // 0 → 1: the rows of both lists by position, and the window's choices.
    "CREATE TABLE rows ("
    "  list INTEGER NOT NULL, pos INTEGER NOT NULL,"
    "  text0 BLOB, text1 BLOB, text2 BLOB,"
    "  checked INTEGER NOT NULL, value INTEGER NOT NULL, colours BLOB,"
    "  PRIMARY KEY (list, pos)) WITHOUT ROWID;"
    "CREATE TABLE choices (name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;",
    // 1 → 2: the time each plate row's result came (查询时间), 0 for none;
    // rows kept before it have none.
    "ALTER TABLE rows ADD COLUMN answer_time INTEGER NOT NULL DEFAULT 0;",
};

bool QueryInt(sqlite3* db, const char* sql, int& value, SqliteFailure& failure) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  const bool read = rc == SQLITE_ROW;
  if (read) value = sqlite3_column_int(statement, 0);
  else failure = FailureOf(db);
  sqlite3_finalize(statement);
  return read;
}

bool Execute(sqlite3* db, const std::string& sql, SqliteFailure& failure) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  failure = FailureOf(db);
  return false;
}

}  // namespace

SchemaCheck CheckSchema(sqlite3* db, SqliteFailure& failure) {
  int applicationId = 0, version = 0, tables = 0;
  if (!QueryInt(db, "PRAGMA application_id", applicationId, failure) ||
      !QueryInt(db, "PRAGMA user_version", version, failure) ||
      !QueryInt(db, "SELECT count(*) FROM sqlite_master", tables, failure))
    return SchemaCheck::Unreadable;
  // A new file has neither mark nor tables; a file with tables but not our
  // mark belongs to someone else.
  if (applicationId == 0 && version == 0 && tables == 0) return SchemaCheck::Usable;
  if (applicationId != kWorkStoreApplicationId) {
    failure = SqliteFailure{SQLITE_OK, 0, "application_id " + std::to_string(applicationId)};
    return SchemaCheck::NotOurs;
  }
  if (version > kWorkStoreSchemaVersion) {
    failure = SqliteFailure{SQLITE_OK, 0, "user_version " + std::to_string(version)};
    return SchemaCheck::Newer;
  }
  return SchemaCheck::Usable;
}

bool MigrateSchema(sqlite3* db, SqliteFailure& failure) {
  int version = 0;
  if (!QueryInt(db, "PRAGMA user_version", version, failure)) return false;
  if (version == kWorkStoreSchemaVersion) return true;
  std::string sql = "BEGIN IMMEDIATE;";
  for (int step = version; step < kWorkStoreSchemaVersion; ++step) sql += kSteps[step];
  sql += "PRAGMA application_id = " + std::to_string(kWorkStoreApplicationId) + ";";
  sql += "PRAGMA user_version = " + std::to_string(kWorkStoreSchemaVersion) + ";";
  sql += "COMMIT;";
  if (Execute(db, sql, failure)) return true;
  SqliteFailure ignored;
  Execute(db, "ROLLBACK", ignored);
  return false;
}

}  // namespace vk
