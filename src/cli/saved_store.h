#pragma once
// The command line's way to the work store the window keeps its lists in:
// velkarin.db in --data-dir, or else in the window program's data folder.

#include <iosfwd>
#include <memory>

#include "cli/option_parser.h"
#include "platform/sqlite/work_store_opening.h"

namespace vk::cli {

// The store opened for use, or null after saying why on err (one line; for a
// store that is not there yet when reading, missing is set and nothing said).
std::unique_ptr<SqliteWorkStore> OpenSavedStore(const ParsedOptions& parsed, StoreUse use, std::ostream& err,
                                                bool& missing);

}  // namespace vk::cli
