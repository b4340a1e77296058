#pragma once
// The journal of a replacement: a small file in the run directory, written
// whole before the first rename, that names every step of the replacement in
// order. Its last step is the commit, the one rename that puts the new program
// in place; before it the running program is untouched under its own name.
// When the process is cut short (SIGKILL, a logout, a power cut), the next
// start reads the journal and completes the update (the commit was taken) or
// takes every step back (it was not), so a program is always there under its
// own name. Every step can be told taken or not from the files themselves, so
// the journal is written twice only: once with no steps before the private
// folder is made, once with all of them before the first is taken, and once
// more when an update is being discarded.
//
// Paths in the journal are relative to the run directory.

#include <string>
#include <string_view>
#include <vector>

#include "update/update_site.h"

namespace vk {

inline constexpr const char* kJournalName = ".velkarin-update-journal";
inline constexpr const char* kRefusedJournalName = ".velkarin-update-journal.refused";
// The private folders of updates begin so; six random letters and digits
// follow.
inline constexpr const char* kWorkFolderPrefix = ".velkarin-update-";

struct JournalStep {
  enum class Kind {
    Folder,  // a folder made for the release's files (to)
    Move,    // from renamed to to
    Link,    // to made a second name of from
  };
  Kind kind = Kind::Move;
  std::string from;  // empty for a folder
  std::string to;
};

struct UpdateJournal {
  std::string program;     // the running program's file name
  std::string newProgram;  // archiveName[latestVersion]
  std::string work;        // the private folder, with the unpacked release in "files"
  std::string archive;     // archiveName.zip
  std::string sha256;      // the archive's, remembered as applied before the first step
  std::string formerSha256;  // the archive remembered as applied before: back when the update is taken back
  bool discarding = false; // the update is being taken back, whatever was taken
  std::vector<JournalStep> steps;  // empty until the release is unpacked and checked
};

std::string JournalText(const UpdateJournal& journal);

// A new name for a private folder: kWorkFolderPrefix and six random letters
// and digits.
std::string NewWorkFolderName();

// False for anything but a journal's members of the right types; whether
// they keep the journal's rules is update/journal_rules.h's to say.
bool ReadJournalText(std::string_view text, UpdateJournal& journal);

// Written whole into the run directory; false when that failed or a name in
// it is not UTF-8 (a journal must read back as it was written).
bool WriteJournal(const UpdateJournal& journal, const UpdateSite& site);

// Whether a folder on the way to relative (every step but the last) is a
// symbolic link: an update never moves or removes anything through one.
bool PassesThroughLink(const std::string& relative, const UpdateSite& site);

// Takes the steps in order. Returns the index of the step that failed (the
// ones before it stay taken), or -1 when all were taken.
int TakeSteps(const UpdateJournal& journal, const UpdateSite& site);

// Whether the commit was taken: the new program is in place.
bool IsCommitted(const UpdateJournal& journal, const UpdateSite& site);

// After the commit: the old program's names, the private folder and the
// archive go, and the journal goes last. (The archive was remembered as
// applied before the first step.)
void CompleteUpdate(const UpdateJournal& journal, const UpdateSite& site);

// Takes back every step that was taken, newest first, gives the archive
// remembered as applied before back its place, and removes the private
// folder, the archive and the journal. The journal is first marked, so an
// interruption on the way is taken back at the next start too.
void DiscardUpdate(UpdateJournal journal, const UpdateSite& site);

// The journal in the run directory, when there is one that can be read and
// keeps the journal's rules with no step through a link. Any other (planted,
// or damaged by hand) is moved aside to kRefusedJournalName untouched, and
// the log says so: nothing it names is moved or removed.
bool ReadJournal(const UpdateSite& site, UpdateJournal& journal);

}  // namespace vk
