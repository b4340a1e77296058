#include "platform/sqlite/work_store_opening.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/sqlite/sqlite_schema.h"

namespace vk {

namespace {

using Outcome = WorkStoreOpening::Outcome;

// A reader waits this long for a writer's commit instead of failing at once.
constexpr int kBusyWaitMs = 2000;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool Pragma(sqlite3* db, const char* sql, const char* expected, std::string& error) {
  sqlite3_stmt* statement = nullptr;
  bool done = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
  int rc = done ? sqlite3_step(statement) : SQLITE_ERROR;
  done = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (done && expected && rc == SQLITE_ROW) {
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    done = answer && std::string(answer) == expected;
  }
  if (!done) error = std::string(sql) + ": " + sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return done;
}

// The file at path opened, checked and (for writing) in WAL mode and migrated;
// null with error set otherwise.
sqlite3* OpenChecked(const std::string& path, StoreUse use, std::string& error) {
  sqlite3* db = nullptr;
  const int flags = use == StoreUse::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  bool usable = false;
  switch (CheckSchema(db, error)) {
    case SchemaCheck::Usable: usable = true; break;
    case SchemaCheck::NotOurs: error = "不是本程序的数据文件 / not ours (" + error + ")"; break;
    case SchemaCheck::Newer: error = "由更新的版本写入 / from a newer version (" + error + ")"; break;
  }
  if (usable && use == StoreUse::Write)
    usable = Pragma(db, "PRAGMA journal_mode = WAL", "wal", error) &&
             // In WAL mode a commit survives a killed process; NORMAL leaves out
             // only the sync that guards the last commits against a power cut.
             Pragma(db, "PRAGMA synchronous = NORMAL", nullptr, error) && MigrateSchema(db, error);
  if (usable) return db;
  sqlite3_close_v2(db);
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

WorkStoreOpening Failed(Outcome outcome, std::string note) {
  WorkStoreOpening opening;
  opening.outcome = outcome;
  opening.notes.push_back(std::move(note));
  return opening;
}

// With the lock held: the store at path, a damaged one moved aside first.
WorkStoreOpening OpenLocked(const std::string& path, int lockFd, std::string error) {
  sqlite3* db = error.empty() ? OpenChecked(path, StoreUse::Write, error) : nullptr;
  if (db) return Opened(db, lockFd, path);
  const std::string aside = MoveAside(path);
  if (aside.empty()) {
    ::close(lockFd);
    return Failed(Outcome::Unreadable, "保存的列表无法读取（" + error + "），也无法改名移开：" + path +
                                           "；本次从空列表开始，什么也不保存");
  }
  const std::string note = "保存的列表无法读取（" + error + "），已改名为 " + aside + "；本次从空列表开始";
  std::string again;
  db = OpenChecked(path, StoreUse::Write, again);
  if (!db) {
    ::close(lockFd);
    return Failed(Outcome::Unreadable, note + "，新的列表文件也无法建立（" + again + "），什么也不保存");
  }
  WorkStoreOpening opening = Opened(db, lockFd, path);
  opening.notes.push_back(note);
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

WorkStoreOpening OpenWorkStore(const std::string& folder, StoreUse use) {
  const std::string path = WorkStorePath(folder);
  if (use == StoreUse::Read) {
    if (!Exists(path)) return WorkStoreOpening{Outcome::Missing, nullptr, {}, {}};
    std::string error;
    sqlite3* db = OpenChecked(path, StoreUse::Read, error);
    if (!db) return Failed(Outcome::Unreadable, "保存的列表无法读取（" + error + "）：" + path);
    return Opened(db, -1, path);
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const int lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd < 0)
    return Failed(Outcome::Unwritable, "数据文件夹不可写（" + folder + "）：本次运行的列表和结果不会保存");
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(lockFd);
    if (busy) {
      const StoreLockHolder holder = ReadStoreLockHolder(path + ".lock");
      WorkStoreOpening opening = Failed(Outcome::InUse, InUseNote(path, holder));
      opening.holder = holder;
      return opening;
    }
    return Failed(Outcome::Unwritable, "无法锁定 " + path + ".lock：本次运行的列表和结果不会保存");
  }
  WriteStoreLockHolder(lockFd);
  return OpenLocked(path, lockFd, {});
}

WorkStoreOpening ReplaceDamagedStore(std::unique_ptr<SqliteWorkStore> store, const std::string& reason) {
  const std::string path = store->Path();
  const int lockFd = store->TakeLock();
  store.reset();  // closed before its file is renamed
  return OpenLocked(path, lockFd, reason.empty() ? "?" : reason);
}

}  // namespace vk
