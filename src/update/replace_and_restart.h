#pragma once
// Replacing the running program with the downloaded release and starting it.
//
// In this order, each step checked: the archive's digest against the
// verified record; the running program renamed to oldVelkarin; the archive
// unpacked into a private folder inside the run directory (an archive with
// an entry that would land outside it, or with a link, is refused whole); its files moved into place (files they replace kept aside);
// the program renamed to archiveName[latestVersion]; the archive deleted; the
// new program started by its full path, without a shell; the old file removed
// (Linux lets a running program's file go); the archive's SHA-256 remembered
// as applied; the process ends with code 0.
// When a step fails, every step before it is undone in reverse order, so the
// running program has its own name back and nothing of the release stays
// behind, and the log says why.

#include <cstdint>
#include <string>

#include "update/update_record.h"
#include "update/update_site.h"

namespace vk {

// Unpacked data beyond this counts as a damaged archive.
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{2} << 30;

// Ends the process when all went well (so it returns true only where the
// system port's EndProcess returns, in tests). False after a failed step,
// with everything undone and the archive deleted.
bool ReplaceAndRestart(const LatestVersionRecord& record, const UpdateSite& site);

}  // namespace vk
