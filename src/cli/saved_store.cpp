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

}  // namespace vk::cli
