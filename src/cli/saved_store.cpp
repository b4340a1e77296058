/*
 * Opens the work store for a command and carries a write past a damaged database. OpenSavedStore
 * settles the folder, opens the store and passes on the notes. WriteSavedStore runs one
 * transaction; when it fails, RecoverFromFailure looks at the store's last fault and decides
 * whether a second attempt is worthwhile.
 */
#include "cli/saved_store.h"

#include <ostream>

#include "app/data_folder.h"
#include "cli/log_english.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_system.h"
#include "text/encoding.h"

namespace vk::cli {

std::unique_ptr<SqliteWorkStore> OpenSavedStore(const ParsedOptions& parsed, StoreUse use, std::ostream& err,
                                                bool& missing) {
  std::string folder = OptionValue(parsed, "--data-dir");
  // An empty value ("--data-dir=") counts as not given and leads to the default folder too.
  if (folder.empty()) {
    PosixSystem system;
    PosixFiles files;
    std::string note;
    folder = ChooseDataFolder(system, files, note);
    if (!note.empty()) err << WithEnglish(GbkToUtf8(note)) << '\n';
  }
  WorkStoreOpening opening = OpenWorkStore(folder, use);
  for (const std::string& note : opening.notes) err << WithEnglish(note) << '\n';
  missing = opening.outcome == WorkStoreOpening::Outcome::Missing;
  return std::move(opening.store);
}

bool RecoverFromFailure(SqliteWorkStore& store, std::ostream& err) {
  // Only damage is cured by a new store; for other faults a retry is not attempted.
  if (store.LastFault() != StoreFault::Damaged) {
    err << WithEnglish(store.LastFaultText()) << '\n';
    return false;
  }
  std::string note;
  const bool replaced = store.ReplaceDamaged(note);
  err << WithEnglish(note) << '\n';
  return replaced;
}

bool WriteSavedStore(SqliteWorkStore& store, std::ostream& err, const std::function<bool(SqliteWorkStore&)>& write) {
  // The callback can run twice, so it must not carry counts or moved-out data over from a
  // cancelled first run.
  const auto writeOnce = [&] {
    if (store.BeginWrite() && write(store) && store.CommitWrite()) return true;
    store.CancelWrite();
    return false;
  };
  if (writeOnce()) return true;
  if (!RecoverFromFailure(store, err)) return false;
  if (writeOnce()) return true;
  err << WithEnglish(store.LastFaultText()) << '\n';
  return false;
}

}  // namespace vk::cli
