#pragma once
// Replacing the running program with the downloaded release and starting it,
// and completing or taking back a replacement that was cut short.
//
// The release is checked and unpacked into a private folder first, while
// nothing in the run directory has changed. Then a journal of the steps is
// written (update/update_journal.h) and the steps are taken: the release's
// other files move in (files they replace are kept aside), the running
// program gets the second name oldVelkarin, and last the new program moves in
// as archiveName[latestVersion], the commit. Before the commit the running
// program is untouched under its own name; from the commit on the new one is
// in place. The new program is started by its full path, without a shell; then
// the old program's names, the private folder and the journal go, and the
// process ends with code 0. When a step fails, every step before it is taken
// back, nothing of the release stays behind, and the log says why.

#include <cstdint>
#include <string>

#include "update/update_record.h"
#include "update/update_site.h"

namespace vk {

// Unpacked data beyond this counts as a damaged archive.
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{2} << 30;

// Ends the process when all went well (so it returns true only where the
// system port's EndProcess returns, in tests). False after a failed step,
// with everything taken back and the archive deleted.
bool ReplaceAndRestart(const LatestVersionRecord& record, const UpdateSite& site);

// At start: an update whose journal is still in the run directory was cut
// short. One that had reached its commit is completed; when this process is
// the old program, whose name that removes, it starts the new one and ends
// (true where EndProcess returns). Any other is taken back. The log says
// which. Nothing happens without a journal.
bool RecoverInterruptedUpdate(const UpdateSite& site);

}  // namespace vk
