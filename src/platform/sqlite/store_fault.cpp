/*
 * Captures SQLite's error state, sorts it into a StoreFault and words it for the user. FailureOf
 * or FailureOfCode takes the record, FaultOf classifies it by result code and, where that says too
 * little, by the system's error, and the text functions build the sentences.
 */
#include "platform/sqlite/store_fault.h"

#include <cerrno>

namespace vk {

SqliteFailure FailureOf(sqlite3* db) {
  // sqlite3_open_v2 leaves a null handle when it could not allocate one, hence the out-of-memory
  // code.
  if (!db) return FailureOfCode(SQLITE_NOMEM);
  return SqliteFailure{sqlite3_extended_errcode(db), sqlite3_system_errno(db), sqlite3_errmsg(db)};
}

SqliteFailure FailureOfCode(int code) { return SqliteFailure{code, 0, sqlite3_errstr(code)}; }

namespace {

// The system's error behind a failed open or I/O call, where it says more
// than SQLite's code.
StoreFault FaultOfErrno(int error, StoreFault otherwise) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return StoreFault::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return StoreFault::ReadOnly;
    default: return otherwise;
  }
}

}  // namespace

StoreFault FaultOf(const SqliteFailure& failure) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xFF
  // gives 10, SQLITE_IOERR.
  switch (failure.code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return StoreFault::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return StoreFault::Damaged;
    case SQLITE_FULL: return StoreFault::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return StoreFault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreFault::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return FaultOfErrno(failure.systemErrno, StoreFault::Io);
    // Other codes can still carry a telling system error: ENOSPC makes it DiskFull, 0 leaves
    // Other.
    default: return FaultOfErrno(failure.systemErrno, StoreFault::Other);
  }
}

std::string StoreFaultText(StoreFault fault, const std::string& path, const std::string& detail) {
  switch (fault) {
    case StoreFault::None: return {};
    case StoreFault::Damaged: return "保存的列表已损坏（" + detail + "）：" + path;
    case StoreFault::DiskFull: return "磁盘空间不足，保存的列表写不进去：" + path + " 保持原样";
    case StoreFault::ReadOnly: return "数据目录只读，保存的列表写不进去：" + path + " 保持原样";
    case StoreFault::Busy: return "保存的列表正被另一个程序锁住，暂时无法读写：" + path;
    case StoreFault::Io: return "读写保存的列表时出了输入输出错误（" + detail + "）：" + path + " 保持原样";
    case StoreFault::Other: break;
  }
  // Reached for Other, and for a value outside the enum.
  return "保存的列表无法读写（" + detail + "）：" + path + " 保持原样";
}

std::string MovedAsideText(const std::string& detail, const std::string& aside) {
  return "保存的列表无法读取（" + detail + "），已改名为 " + aside + "；本次从空列表开始";
}

std::string NotMovedAsideText(const std::string& detail, const std::string& path) {
  return "保存的列表无法读取（" + detail + "），也无法改名移开：" + path + "；本次从空列表开始，什么也不保存";
}

std::string NoNewStoreText(const std::string& detail) {
  return "新的列表文件也无法建立（" + detail + "），什么也不保存";
}

// SchemaFault puts this into failure.message, so it ends up as the detail inside the brackets of
// MovedAsideText and the like.
std::string NotOursText(const std::string& detail) { return "不是本程序的数据文件 / not ours (" + detail + ")"; }

std::string NewerVersionText(const std::string& detail) {
  return "由更新的版本写入 / from a newer version (" + detail + ")";
}

}  // namespace vk
