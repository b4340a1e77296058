/*
 * Decides whether an update journal may be acted on, by checking its names and then each of its
 * steps against a narrow set of allowed forms. FollowsJournalRules first settles the program
 * names, the work folder, the checksums and the archive, then FollowsStepRules uses those fields
 * to judge the steps. Both rest on IsProgramPlace, which accepts plain relative paths outside the
 * user's things and the update's work folders. These functions only answer yes or no and change
 * nothing in the journal.
 */
#include "update/journal_rules.h"

#include "update/archive_extraction.h"
#include "update/update_crypto.h"
#include "update/update_journal.h"
#include "update/update_paths.h"
#include "update/update_record.h"
#include "update/users_names.h"

namespace vk {

namespace {

constexpr std::size_t kWorkFolderLetters = 6;

bool IsAlphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string_view TopOf(std::string_view path) { return path.substr(0, path.find('/')); }

// A place in the run directory that a step may change: no user's thing and
// none of the update's own names (the journal, a private folder, the download).
bool IsProgramPlace(std::string_view path, const std::string& runDirectory, const std::string& dataFolder) {
  // Only the first step of the path is compared, so everything below a user's folder is covered
  // with it; a path without "/" is its own top.
  const std::string_view top = TopOf(path);
  return IsPlainRelativePath(path) && !top.starts_with(kWorkFolderPrefix) &&
         !IsUsersName(top, runDirectory, dataFolder);
}

// Refuses the list at the first step that fits no allowed form. The work folder's name must have
// been checked before, since both path prefixes are built from it.
bool FollowsStepRules(const UpdateJournal& journal, const std::string& runDirectory, const std::string& dataFolder) {
  const std::string unpacked = journal.work + "/files/";
  const std::string kept = journal.work + "/kept/";
  for (std::size_t i = 0; i < journal.steps.size(); ++i) {
    const JournalStep& step = journal.steps[i];
    const bool last = i + 1 == journal.steps.size();
    bool ok = false;
    switch (step.kind) {
      case JournalStep::Kind::Folder:
        ok = step.from.empty() && IsProgramPlace(step.to, runDirectory, dataFolder);
        break;
      case JournalStep::Kind::Link:
        ok = step.from == journal.program && step.to == kOldProgramName;
        break;
      case JournalStep::Kind::Move: {
        // With work folder W, "W/files/lib/a" may move to "lib/a". The plain path test on the
        // source keeps ".." from leading out of W/files.
        const bool bringsIn = step.from.starts_with(unpacked) && IsPlainRelativePath(step.from) &&
                              IsProgramPlace(step.to, runDirectory, dataFolder);
        // The opposite way the target is fixed entirely by the source: "lib/a" may go only to
        // "W/kept/lib/a".
        const bool keepsAside = step.to == kept + step.from && IsProgramPlace(step.from, runDirectory, dataFolder);
        ok = bringsIn || keepsAside;
        break;
      }
    }
    if (!ok) return false;
    // The commit: the new program comes in last, and only then.
    const bool bringsInNewProgram = step.kind == JournalStep::Kind::Move && step.to == journal.newProgram &&
                                    step.from.starts_with(unpacked);
    // Refuses both a last step that is something else and an earlier step that already brings the
    // new program in.
    if (last != bringsInNewProgram) return false;
  }
  return true;
}

}  // namespace

bool IsWorkFolderName(std::string_view name) {
  const std::string_view prefix = kWorkFolderPrefix;
  // The exact length is required, so neither a shorter ending nor a path below the folder passes.
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kWorkFolderLetters) return false;
  for (char c : name.substr(prefix.size()))
    if (!IsAlphanumeric(c)) return false;
  return true;
}

bool IsPlainRelativePath(std::string_view path) {
  if (!IsSafeEntryName(path)) return false;
  std::size_t start = 0;
  // The <= lets a closing slash show up as an empty step: for "lib/" the second round starts at 4,
  // the size, and refuses it.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (step.empty() || step == ".") return false;
    start = end + 1;
  }
  return true;
}

bool FollowsJournalRules(const UpdateJournal& journal, const std::string& runDirectory, const std::string& dataFolder) {
  // The old program's name is refused as the current one, since the Link step would then have the
  // same name at both ends.
  if (!IsPlainFileName(journal.program) || !IsPlainFileName(journal.newProgram) ||
      journal.program == kOldProgramName || !IsProgramPlace(journal.program, runDirectory, dataFolder) ||
      !IsProgramPlace(journal.newProgram, runDirectory, dataFolder))
    return false;
  if (!IsWorkFolderName(journal.work) || !IsSha256Text(journal.sha256) ||
      !(journal.formerSha256.empty() || IsSha256Text(journal.formerSha256)))
    return false;
  // The one archive of this release: archiveName.zip beside archiveName[latestVersion].
  constexpr std::string_view kZip = ".zip";
  if (!IsPlainFileName(journal.archive) || !journal.archive.ends_with(kZip) ||
      !IsProgramPlace(journal.archive, runDirectory, dataFolder))
    return false;
  // With "abc.zip" the stem is "abc", so "abc[2]" is accepted as the new program and "abd[2]" is
  // not.
  const std::string stem = journal.archive.substr(0, journal.archive.size() - kZip.size());
  if (stem.empty() || !journal.newProgram.starts_with(stem + "[") || !journal.newProgram.ends_with("]")) return false;
  return FollowsStepRules(journal, runDirectory, dataFolder);
}

}  // namespace vk
