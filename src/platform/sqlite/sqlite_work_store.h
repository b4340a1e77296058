#pragma once
// The work store over one SQLite file (velkarin.db, WAL journal). Made by
// OpenWorkStore, which has checked and migrated the file; it closes the file
// (and lets go of the lock next to it) when it goes. One thread at a time
// uses it: the loader at start, then the writer.

#include <sqlite3.h>

#include <string>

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
  // SQLite's words for the last failure.
  std::string LastError() const;

  bool ReadRows(SavedList list, std::size_t batchRows,
                const std::function<void(const std::vector<ListRow>& batch)>& take) override;
  std::size_t CountRows(SavedList list) override;
  std::map<std::string, std::string> ReadChoices() override;

  bool BeginWrite() override;
  bool PutRow(SavedList list, std::size_t position, const ListRow& row) override;
  bool RemoveRowsFrom(SavedList list, std::size_t position) override;
  bool PutChoice(const std::string& name, const std::string& value) override;
  bool CommitWrite() override;
  void CancelWrite() override;

 private:
  sqlite3_stmt* Prepared(sqlite3_stmt*& statement, const char* sql);
  bool Run(const char* sql);

  sqlite3* db_;
  int lockFd_;
  std::string path_;
  sqlite3_stmt* putRow_ = nullptr;
  sqlite3_stmt* removeRows_ = nullptr;
  sqlite3_stmt* putChoice_ = nullptr;
};

}  // namespace vk
