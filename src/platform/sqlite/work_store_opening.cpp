#include "platform/sqlite/work_store_opening.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/sqlite/sqlite_schema.h"
#include "platform/sqlite/store_fault.h"

namespace vk {

namespace {

using Outcome = WorkStoreOpening::Outcome;

// A reader waits this long for a writer's commit instead of failing at once.
constexpr int kBusyWaitMs = 2000;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A statement run to its end, its answer compared with expected (when
// given); failure set otherwise.
bool Pragma(sqlite3* db, const char* sql, const char* expected, SqliteFailure& failure) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  bool done = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (!done) failure = FailureOf(db);
  if (done && expected && rc == SQLITE_ROW) {
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    done = answer && std::string(answer) == expected;
    // A file that will not go into WAL mode is taken as one SQLite cannot write.
    if (!done) failure = SqliteFailure{SQLITE_READONLY, 0, std::string(sql) + ": " + (answer ? answer : "")};
  }
  sqlite3_finalize(statement);
  return done;
}

// The name as an SQLite URI, so options can follow it.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += c;
    }
  }
  return uri;
}

sqlite3* OpenConnection(const std::string& name, int flags, SqliteFailure& failure) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc == SQLITE_OK) return db;
  failure = db ? FailureOf(db) : FailureOfCode(rc);
  sqlite3_close_v2(db);
  return nullptr;
}

// What the schema check found, as a fault of the store (None: usable).
StoreFault SchemaFault(sqlite3* db, SqliteFailure& failure) {
  switch (CheckSchema(db, failure)) {
    case SchemaCheck::Usable: return StoreFault::None;
    case SchemaCheck::Unreadable: return FaultOf(failure);
    case SchemaCheck::NotOurs: failure.message = NotOursText(failure.message); break;
    case SchemaCheck::Newer: failure.message = NewerVersionText(failure.message); break;
  }
  return StoreFault::Damaged;
}

// The file at path opened, checked and (for writing) in WAL mode and migrated;
// null with failure and fault set otherwise.
sqlite3* OpenChecked(const std::string& path, StoreUse use, SqliteFailure& failure, StoreFault& fault) {
  const int flags = use == StoreUse::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  sqlite3* db = OpenConnection(path, flags, failure);
  // Until the file proved ours, closing it must not take its -wal and -shm
  // with it (SQLite deletes them when the last connection closes), so that a
  // damaged store goes aside whole, its latest commits included.
  int keepJournal = 1;
  if (db) {
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepJournal);
  }
  fault = db ? SchemaFault(db, failure) : FaultOf(failure);
  if (db && fault == StoreFault::None && use == StoreUse::Write) {
    const bool ready = Pragma(db, "PRAGMA journal_mode = WAL", "wal", failure) &&
                       // In WAL mode a commit survives a killed process; NORMAL leaves out
                       // only the sync that guards the last commits against a power cut.
                       Pragma(db, "PRAGMA synchronous = NORMAL", nullptr, failure) && MigrateSchema(db, failure);
    if (!ready) fault = FaultOf(failure);
  }
  if (fault == StoreFault::None) {
    keepJournal = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepJournal);
    return db;
  }
  sqlite3_close_v2(db);
  return nullptr;
}

// For reading a store in a folder that takes no files: SQLite cannot make
// the -shm file a WAL store is read with. Without a -wal file the database
// file alone holds every commit, and in a place nobody can write nothing
// changes it, so it is read as an unchanging file.
sqlite3* OpenUnchanging(const std::string& path, SqliteFailure& failure, StoreFault& fault) {
  struct stat wal {};
  if (::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) return nullptr;
  SqliteFailure again;
  sqlite3* db = OpenConnection(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, again);
  if (!db) return nullptr;
  const StoreFault checked = SchemaFault(db, again);
  if (checked == StoreFault::None) return db;
  sqlite3_close_v2(db);
  failure = again;
  fault = checked;
  return nullptr;
}

std::string DamagedName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  // Two in the same second: the second gets a number, the first stays.
  for (int n = 2; Exists(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Renames the file and its journal files; the new name, empty when the file
// itself could not be renamed.
std::string MoveAside(const std::string& path) {
  const std::string aside = DamagedName(path);
  if (std::rename(path.c_str(), aside.c_str()) != 0) return {};
  for (const char* journal : {"-wal", "-shm"})
    if (Exists(path + journal)) std::rename((path + journal).c_str(), (aside + journal).c_str());
  return aside;
}

WorkStoreOpening Opened(sqlite3* db, int lockFd, const std::string& path) {
  WorkStoreOpening opening;
  opening.outcome = Outcome::Opened;
  opening.store = std::make_unique<SqliteWorkStore>(db, lockFd, path);
  return opening;
}

WorkStoreOpening Failed(Outcome outcome, StoreFault fault, std::string note) {
  WorkStoreOpening opening;
  opening.outcome = outcome;
  opening.fault = fault;
  opening.notes.push_back(std::move(note));
  return opening;
}

// Which program holds the list and what to do about it.
std::string InUseNote(const std::string& path, const StoreLockHolder& holder) {
  const std::string held = "保存的列表 " + path + " 正被";
  const std::string untouched = "使用，本次不读也不写它：";
  if (holder.program.empty())
    return held + "另一个 Velkarin 程序" + untouched + "请关闭 Velkarin查号软件 的窗口，或等 velkarin-cli 结束后再试";
  const std::string who = holder.program + " 进程 " + std::to_string(holder.pid) + " ";
  if (holder.program == kWindowProgramName) return held + "窗口程序 " + who + untouched + "请关闭它的窗口后再试";
  return held + " " + who + untouched + "请等它结束后再试";
}

}  // namespace

std::string WorkStorePath(const std::string& folder) { return folder + "/" + kWorkStoreFileName; }

sqlite3* OpenInPlaceOfDamaged(const std::string& path, const std::string& detail, std::string& note) {
  const std::string aside = MoveAside(path);
  if (aside.empty()) {
    note = NotMovedAsideText(detail, path);
    return nullptr;
  }
  note = MovedAsideText(detail, aside);
  SqliteFailure failure;
  StoreFault fault = StoreFault::None;
  sqlite3* db = OpenChecked(path, StoreUse::Write, failure, fault);
  if (!db) note += "，" + NoNewStoreText(failure.message);
  return db;
}

WorkStoreOpening OpenWorkStore(const std::string& folder, StoreUse use) {
  const std::string path = WorkStorePath(folder);
  SqliteFailure failure;
  StoreFault fault = StoreFault::None;
  if (use == StoreUse::Read) {
    if (!Exists(path)) return WorkStoreOpening{Outcome::Missing, StoreFault::None, nullptr, {}, {}};
    sqlite3* db = OpenChecked(path, StoreUse::Read, failure, fault);
    if (!db && (fault == StoreFault::ReadOnly || fault == StoreFault::Io)) db = OpenUnchanging(path, failure, fault);
    if (!db) return Failed(Outcome::Unreadable, fault, StoreFaultText(fault, path, failure.message));
    return Opened(db, -1, path);
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd < 0) {
    const StoreFault why = FaultOf(SqliteFailure{SQLITE_CANTOPEN, errno, {}});
    return Failed(Outcome::Unwritable, why,
                  why == StoreFault::DiskFull || why == StoreFault::ReadOnly
                      ? StoreFaultText(why, path, {})
                      : "数据文件夹不可写（" + folder + "）：本次运行的列表和结果不会保存");
  }
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(lockFd);
    if (busy) {
      const StoreLockHolder holder = ReadStoreLockHolder(path + ".lock");
      WorkStoreOpening opening = Failed(Outcome::InUse, StoreFault::Busy, InUseNote(path, holder));
      opening.holder = holder;
      return opening;
    }
    return Failed(Outcome::Unwritable, StoreFault::Other,
                  "无法锁定 " + path + ".lock：本次运行的列表和结果不会保存");
  }
  WriteStoreLockHolder(lockFd);
  sqlite3* db = OpenChecked(path, StoreUse::Write, failure, fault);
  if (db) return Opened(db, lockFd, path);
  if (fault != StoreFault::Damaged) {
    ::close(lockFd);
    return Failed(Outcome::Unwritable, fault, StoreFaultText(fault, path, failure.message));
  }
  std::string note;
  db = OpenInPlaceOfDamaged(path, failure.message, note);
  if (!db) {
    ::close(lockFd);
    return Failed(Outcome::Unreadable, StoreFault::Damaged, note);
  }
  WorkStoreOpening opening = Opened(db, lockFd, path);
  opening.notes.push_back(note);
  return opening;
}

}  // namespace vk
