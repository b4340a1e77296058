#pragma once
// The command line's way to the work store the window keeps its lists in:
// velkarin.db in --data-dir, or else in the window program's data folder.

#include <functional>
#include <iosfwd>
#include <memory>

#include "cli/option_parser.h"
#include "platform/sqlite/work_store_opening.h"

namespace vk::cli {

// The store opened for use, or null after saying why on err (one line; for a
// store that is not there yet when reading, missing is set and nothing said).
std::unique_ptr<SqliteWorkStore> OpenSavedStore(const ParsedOptions& parsed, StoreUse use, std::ostream& err,
                                                bool& missing);

// One write of the store: BeginWrite, write, CommitWrite. A store found
// damaged on the way is put aside as the window does (said on err) and write
// runs once more on the new, empty store; any other failure leaves the file
// as it was and says why on err. False when nothing was written.
bool WriteSavedStore(SqliteWorkStore& store, std::ostream& err, const std::function<bool(SqliteWorkStore&)>& write);

// The saved store could not be read or written (a damaged one is put aside as
// the window does, said on err, and the store is then new and empty): true
// when the work may go on with the empty store, false after saying why on err.
bool RecoverFromFailure(SqliteWorkStore& store, std::ostream& err);

}  // namespace vk::cli
