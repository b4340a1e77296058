#pragma once
// What an unpacked release may hold before anything in the run directory
// moves: the program under archiveName, other plain files and folders, and
// none of the names the update itself uses (the journal, a private folder,
// the download, oldVelkarin, the running program's names) or where the
// program keeps the user's things (update/users_names.h). A release refused
// here is refused for its content: the same archive will never do.

#include <string>

#include "update/archive_extraction.h"
#include "update/update_journal.h"
#include "update/update_site.h"

namespace vk {

// Empty when the release may go in; else a GBK reason for the log. Each
// entry left out of the extraction gets a log line of its own.
std::string ReleaseContentFault(const ExtractionResult& extraction, const std::string& programEntry,
                                const UpdateJournal& journal, const UpdateSite& site);

}  // namespace vk
