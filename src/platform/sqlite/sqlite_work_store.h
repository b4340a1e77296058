#pragma once
// The work store over one SQLite file (velkarin.db, WAL journal). Made by
// OpenWorkStore, which has checked and migrated the file; it closes the file
// (and lets go of the lock next to it) when it goes. One thread at a time
// uses it: the loader at start, then the writer. After a ReplaceDamaged that
// could make no new file it has no connection, and every call fails.

#include <sqlite3.h>

#include <string>

#include "platform/sqlite/store_fault.h"
#include "ports/work_store_port.h"

namespace vk {

class SqliteWorkStore : public WorkStorePort {
 public:
  // Takes db and lockFd (-1: none) over.
  SqliteWorkStore(sqlite3* db, int lockFd, std::string path);
  ~SqliteWorkStore() override;
  SqliteWorkStore(const SqliteWorkStore&) = delete;
  SqliteWorkStore& operator=(const SqliteWorkStore&) = delete;

  const std::string& Path() const { return path_; }
  // Hands the lock over (to the store opened in this one's place); -1 when none.
  int TakeLock() {
    const int fd = lockFd_;
    lockFd_ = -1;
    return fd;
  }
  // SQLite's words for the last failure, taken when it happened.
  const std::string& LastError() const { return failure_.message; }

  bool ReadRows(SavedList list, std::size_t batchRows,
                const std::function<void(const std::vector<ListRow>& batch)>& take) override;
  bool CountRows(SavedList list, std::size_t& count) override;
  std::map<std::string, std::string> ReadChoices() override;

  bool BeginWrite() override;
  bool PutRow(SavedList list, std::size_t position, const ListRow& row) override;
  bool RemoveRowsFrom(SavedList list, std::size_t position) override;
  bool PutChoice(const std::string& name, const std::string& value) override;
  bool CommitWrite() override;
  void CancelWrite() override;

  StoreFault LastFault() const override;
  std::string LastFaultText() const override;
  bool ReplaceDamaged(std::string& noteUtf8) override;

 private:
  sqlite3_stmt* Prepared(sqlite3_stmt*& statement, const char* sql);
  bool Run(const char* sql);
  // Notes the failure of the call just made; false, for returning.
  bool Failed();
  void Close();

  sqlite3* db_;
  int lockFd_;
  std::string path_;
  sqlite3_stmt* putRow_ = nullptr;
  sqlite3_stmt* removeRows_ = nullptr;
  sqlite3_stmt* putChoice_ = nullptr;
  SqliteFailure failure_;
  StoreFault fault_ = StoreFault::None;
};

}  // namespace vk
