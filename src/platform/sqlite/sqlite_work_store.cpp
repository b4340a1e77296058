/*
 * Keeps list rows and named choices in one SQLite connection. Reads prepare a statement for the
 * call and finalize it on return; writes reuse statements that Prepared makes on first use and
 * Close finalizes. A group of writes runs from BeginWrite through PutRow, RemoveRowsFrom and
 * PutChoice to CommitWrite, or to CancelWrite after a failure. Failed records what went wrong for
 * LastFault and LastFaultText.
 */
#include "platform/sqlite/sqlite_work_store.h"

#include <unistd.h>

#include "platform/sqlite/saved_colours.h"
#include "platform/sqlite/work_store_opening.h"

namespace vk {

namespace {

// Finalizes the statement however the reading ends.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

// SQLite gives a null pointer for NULL and for an empty blob, so both become an empty string. The
// size is asked for after the blob, so that it belongs to the form just fetched.
void ReadText(sqlite3_stmt* statement, int column, std::string& into) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  into.assign(bytes ? static_cast<const char*>(bytes) : "", bytes ? static_cast<std::size_t>(size) : 0);
}

// The column numbers follow both SELECT lists in ReadRows and must change together with them.
void ReadRow(sqlite3_stmt* statement, ListRow& row) {
  for (int c = 0; c < kMaxListColumns; ++c) ReadText(statement, c, row.texts[c]);
  row.checked = sqlite3_column_int(statement, 3) != 0;
  row.value = sqlite3_column_int(statement, 4);
  const void* colours = sqlite3_column_blob(statement, 5);
  row.colours = DecodeColours(static_cast<const unsigned char*>(colours),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, 5)));
  row.answerTime = sqlite3_column_int64(statement, 6);
}

}  // namespace

SqliteWorkStore::SqliteWorkStore(sqlite3* db, int lockFd, std::string path)
    : db_(db), lockFd_(lockFd), path_(std::move(path)) {}

SqliteWorkStore::~SqliteWorkStore() {
  // The file is closed before the lock goes, so no other holder of the lock meets a connection
  // still open here.
  Close();
  if (lockFd_ >= 0) ::close(lockFd_);  // lets go of the lock
}

// Statements go first: with one left, sqlite3_close_v2 would keep the connection alive in the
// background. A second call does nothing, as both SQLite calls accept null.
void SqliteWorkStore::Close() {
  for (sqlite3_stmt** statement : {&putRow_, &removeRows_, &putChoice_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Call it right after the failed call, before another one on db_ replaces the error. Without a
// connection the failure is SQLITE_CANTOPEN with no system error, which FaultOf turns into Io.
bool SqliteWorkStore::Failed() {
  failure_ = db_ ? FailureOf(db_) : SqliteFailure{SQLITE_CANTOPEN, 0, "没有打开的列表文件"};
  fault_ = FaultOf(failure_);
  if (fault_ == StoreFault::None) fault_ = StoreFault::Other;  // a failure all the same
  return false;
}

StoreFault SqliteWorkStore::LastFault() const { return fault_; }

std::string SqliteWorkStore::LastFaultText() const { return StoreFaultText(fault_, path_, failure_.message); }

// The note quotes failure_.message, so the failure that showed the damage must still be the last
// one recorded. lockFd_ is left alone, so the lock stays held throughout.
bool SqliteWorkStore::ReplaceDamaged(std::string& noteUtf8) {
  Close();  // closed before its file is renamed
  db_ = OpenInPlaceOfDamaged(path_, failure_.message, noteUtf8);
  return db_ ? true : Failed();
}

sqlite3_stmt* SqliteWorkStore::Prepared(sqlite3_stmt*& statement, const char* sql) {
  if (!db_ || (!statement && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)) {
    Failed();
    return nullptr;
  }
  // A statement that has run takes new values only after a reset. Clearing also drops pointers
  // bound with SQLITE_STATIC in the last call, whose strings may be gone by now.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return statement;
}

bool SqliteWorkStore::Run(const char* sql) {
  return (db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) || Failed();
}

// Hands rows over in position order: five rows with batchRows 2 arrive as 2, 2 and 1. batchRows
// must be at least 1, as the first row goes into batch[0]. On a failure midway, full batches have
// already been handed over.
bool SqliteWorkStore::ReadRows(SavedList list, std::size_t batchRows,
                               const std::function<void(const std::vector<ListRow>& batch)>& take) {
  Statement select;
  // A file of version 1 opened only for reading is not brought up to date:
  // its rows have no answer time.
  if (!db_ ||
      (sqlite3_prepare_v2(db_,
                          "SELECT text0, text1, text2, checked, value, colours, answer_time FROM rows WHERE list = ? "
                          "ORDER BY pos",
                          -1, &select.handle, nullptr) != SQLITE_OK &&
       sqlite3_prepare_v2(db_,
                          "SELECT text0, text1, text2, checked, value, colours, 0 FROM rows WHERE list = ? ORDER BY pos",
                          -1, &select.handle, nullptr) != SQLITE_OK))
    return Failed();
  sqlite3_bind_int(select.handle, 1, static_cast<int>(list));
  // The same row objects serve every batch, so take must copy what it wants to keep after it
  // returns.
  std::vector<ListRow> batch(batchRows);
  std::size_t filled = 0;
  int rc;
  while ((rc = sqlite3_step(select.handle)) == SQLITE_ROW) {
    ReadRow(select.handle, batch[filled]);
    if (++filled < batchRows) continue;
    take(batch);
    filled = 0;
  }
  if (rc != SQLITE_DONE) return Failed();
  if (filled > 0) {
    // Cuts off rows still left from the batch before.
    batch.resize(filled);
    take(batch);
  }
  return true;
}

bool SqliteWorkStore::CountRows(SavedList list, std::size_t& count) {
  Statement select;
  if (!db_ ||
      sqlite3_prepare_v2(db_, "SELECT count(*) FROM rows WHERE list = ?", -1, &select.handle, nullptr) != SQLITE_OK)
    return Failed();
  sqlite3_bind_int(select.handle, 1, static_cast<int>(list));
  // count(*) answers with one row even for an empty list, so no row means a failure; count then
  // stays as it was.
  if (sqlite3_step(select.handle) != SQLITE_ROW) return Failed();
  count = static_cast<std::size_t>(sqlite3_column_int64(select.handle, 0));
  return true;
}

// Failures are not recorded here: a failed prepare gives an empty map, a failed step the choices
// read so far.
std::map<std::string, std::string> SqliteWorkStore::ReadChoices() {
  std::map<std::string, std::string> choices;
  Statement select;
  if (!db_ || sqlite3_prepare_v2(db_, "SELECT name, value FROM choices", -1, &select.handle, nullptr) != SQLITE_OK)
    return choices;
  while (sqlite3_step(select.handle) == SQLITE_ROW) {
    std::string name, value;
    ReadText(select.handle, 0, name);
    ReadText(select.handle, 1, value);
    choices[name] = value;
  }
  return choices;
}

// IMMEDIATE asks for the write lock now, so another writer shows up here and not at the first
// PutRow.
bool SqliteWorkStore::BeginWrite() { return Run("BEGIN IMMEDIATE"); }

// A row already at this list and position is replaced, as the two form the table's key.
bool SqliteWorkStore::PutRow(SavedList list, std::size_t position, const ListRow& row) {
  sqlite3_stmt* put = Prepared(putRow_,
                               "INSERT OR REPLACE INTO rows (list, pos, text0, text1, text2, checked, value, colours, "
                               "answer_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!put) return false;
  sqlite3_bind_int(put, 1, static_cast<int>(list));
  sqlite3_bind_int64(put, 2, static_cast<sqlite3_int64>(position));
  for (int c = 0; c < kMaxListColumns; ++c) {
    const std::string& text = row.texts[c];
    // Parameters count from 1, so the texts start at 3. Empty text is stored as NULL, which
    // ReadText turns back into empty. SQLITE_STATIC makes no copy; row outlives the step below.
    if (text.empty()) sqlite3_bind_null(put, 3 + c);
    else sqlite3_bind_blob(put, 3 + c, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  sqlite3_bind_int(put, 6, row.checked ? 1 : 0);
  sqlite3_bind_int(put, 7, row.value);
  const std::string colours = EncodeColours(row.colours);
  if (colours.empty()) sqlite3_bind_null(put, 8);
  else sqlite3_bind_blob(put, 8, colours.data(), static_cast<int>(colours.size()), SQLITE_STATIC);
  sqlite3_bind_int64(put, 9, static_cast<sqlite3_int64>(row.answerTime));
  return sqlite3_step(put) == SQLITE_DONE || Failed();
}

// Deletes position itself and everything after it: 3 keeps rows 0 to 2, 0 empties the list.
bool SqliteWorkStore::RemoveRowsFrom(SavedList list, std::size_t position) {
  sqlite3_stmt* remove = Prepared(removeRows_, "DELETE FROM rows WHERE list = ? AND pos >= ?");
  if (!remove) return false;
  sqlite3_bind_int(remove, 1, static_cast<int>(list));
  sqlite3_bind_int64(remove, 2, static_cast<sqlite3_int64>(position));
  return sqlite3_step(remove) == SQLITE_DONE || Failed();
}

bool SqliteWorkStore::PutChoice(const std::string& name, const std::string& value) {
  sqlite3_stmt* put = Prepared(putChoice_, "INSERT OR REPLACE INTO choices (name, value) VALUES (?, ?)");
  if (!put) return false;
  // data() is not null even for an empty string, so an empty value is stored as text and meets the
  // column's NOT NULL.
  sqlite3_bind_text(put, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
  sqlite3_bind_text(put, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  return sqlite3_step(put) == SQLITE_DONE || Failed();
}

bool SqliteWorkStore::CommitWrite() { return Run("COMMIT"); }

// Autocommit is on when no transaction is open, also after SQLite has rolled one back by itself;
// then there is nothing to cancel.
void SqliteWorkStore::CancelWrite() {
  // The failure that led here stays the one told: a rollback has nothing to add.
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace vk
