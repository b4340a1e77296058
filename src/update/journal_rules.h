#pragma once
// What a journal in the run directory must look like before the next start
// acts on it: exactly what the program writes, nothing an attacker or a
// slip of the hand could bend into removing other things. A journal that
// breaks a rule is moved aside untouched (update/update_journal.h).

#include <string>
#include <string_view>

namespace vk {

struct UpdateJournal;

// kWorkFolderPrefix and six letters or digits: the private folders the
// program makes, nothing else.
bool IsWorkFolderName(std::string_view name);

// A path relative to the run directory of plain steps only: none empty,
// "." or "..", no leading "/", no backslash, colon or NUL.
bool IsPlainRelativePath(std::string_view path);

// The journal's rules: the program and its new name are plain file names;
// the private folder is a work folder name; the archive is the release's,
// archiveName.zip for the new name archiveName[latestVersion]; the digests
// are digests; every step is one the program plans: a folder made for the
// release, a release file brought in from work/files, a file kept aside
// into work/kept under its own path, the program's second name oldVelkarin,
// and last the new program brought in. No step touches the user's things
// (update/users_names.h) or another of the update's own names.
bool FollowsJournalRules(const UpdateJournal& journal, const std::string& runDirectory, const std::string& dataFolder);

}  // namespace vk
