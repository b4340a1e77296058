/*
 * Makes the replacement of the program's files recoverable: the planned steps are stored as JSON,
 * then taken, completed or undone. WriteJournal has to succeed before TakeSteps, so that a later
 * start can read the steps back with ReadJournal. IsCommitted then chooses between CompleteUpdate
 * and DiscardUpdate. How far an update got is not recorded step by step but worked out from which
 * files exist, and both endings remove the journal last, so an ending that was cut short can be
 * run again.
 */
#include "update/update_journal.h"

#include <nlohmann/json.hpp>
#include <random>

#include "ports/files_port.h"
#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/journal_rules.h"
#include "update/json_member.h"
#include "update/update_paths.h"
#include "update/update_state.h"

namespace vk {

namespace {

// These words are stored in the journal; after a change to one, a journal already on disk that
// uses the old word would be refused.
constexpr const char* kFolderKind = "folder";
constexpr const char* kMoveKind = "move";
constexpr const char* kLinkKind = "link";

const char* KindName(JournalStep::Kind kind) {
  switch (kind) {
    case JournalStep::Kind::Folder: return kFolderKind;
    case JournalStep::Kind::Link: return kLinkKind;
    case JournalStep::Kind::Move: break;
  }
  return kMoveKind;
}

bool ReadKind(const std::string& name, JournalStep::Kind& kind) {
  if (name == kFolderKind) kind = JournalStep::Kind::Folder;
  else if (name == kMoveKind) kind = JournalStep::Kind::Move;
  else if (name == kLinkKind) kind = JournalStep::Kind::Link;
  else return false;
  return true;
}

std::string JournalPath(const UpdateSite& site) { return site.runDirectory + "/" + kJournalName; }

}  // namespace

std::string JournalText(const UpdateJournal& journal) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const JournalStep& step : journal.steps) {
    // A folder step has no source, so its entry is one element shorter: ["folder", to] against
    // ["move", from, to].
    if (step.kind == JournalStep::Kind::Folder)
      steps.push_back({KindName(step.kind), step.to});
    else
      steps.push_back({KindName(step.kind), step.from, step.to});
  }
  const nlohmann::ordered_json doc{{"program", journal.program}, {"newProgram", journal.newProgram},
                                   {"work", journal.work},       {"archive", journal.archive},
                                   {"sha256", journal.sha256},   {"formerSha256", journal.formerSha256},
                                   {"discarding", journal.discarding}, {"steps", steps}};
  // WriteJournal has made sure every name is UTF-8; nothing is replaced.
  return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string NewWorkFolderName() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // Both bounds are inclusive and sizeof counts the closing NUL: 62 characters give a sizeof of
  // 63, so the last index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = kWorkFolderPrefix;
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[pick(random)]);
  return name;
}

bool ReadJournalText(std::string_view text, UpdateJournal& journal) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  // Filled separately and moved out at the end, so the caller's journal is unchanged when any part
  // is refused.
  UpdateJournal read;
  const auto discarding = doc.find("discarding");
  const auto steps = doc.find("steps");
  if (!ReadTextMember(doc, "program", read.program) || !ReadTextMember(doc, "newProgram", read.newProgram) ||
      !ReadTextMember(doc, "work", read.work) || !ReadTextMember(doc, "archive", read.archive) ||
      !ReadTextMember(doc, "sha256", read.sha256) || discarding == doc.end() || !discarding->is_boolean() ||
      steps == doc.end() || !steps->is_array())
    return false;
  read.discarding = discarding->get<bool>();
  // Written since the applied archive is remembered before the first step.
  if (doc.contains("formerSha256") && !ReadTextMember(doc, "formerSha256", read.formerSha256)) return false;
  for (const nlohmann::json& entry : *steps) {
    JournalStep step;
    if (!entry.is_array() || entry.size() < 2 || !entry[0].is_string() ||
        !ReadKind(entry[0].get<std::string>(), step.kind))
      return false;
    // Paths after the kind word: an entry must have exactly 2 elements for a folder and 3 for a
    // move or link, which makes entry[paths] the target in each case.
    const std::size_t paths = step.kind == JournalStep::Kind::Folder ? 1 : 2;
    if (entry.size() != paths + 1) return false;
    for (std::size_t i = 1; i <= paths; ++i)
      if (!entry[i].is_string()) return false;
    if (paths == 2) step.from = entry[1].get<std::string>();
    step.to = entry[paths].get<std::string>();
    read.steps.push_back(std::move(step));
  }
  journal = std::move(read);
  return true;
}

bool WriteJournal(const UpdateJournal& journal, const UpdateSite& site) {
  // JournalText would replace invalid bytes, and the journal would then name a different file from
  // the one moved. Such a name stops the write instead.
  for (const std::string* name : {&journal.program, &journal.newProgram, &journal.work, &journal.archive})
    if (!IsValidUtf8(*name)) return false;
  for (const JournalStep& step : journal.steps)
    if (!IsValidUtf8(step.from) || !IsValidUtf8(step.to)) return false;
  return site.files.WriteWholeFile(JournalPath(site), JournalText(journal));
}

// Looks at the parent folders only, not at the last name: for "a/b/c" it tests "a" and "a/b". A
// path without a slash gives false.
bool PassesThroughLink(const std::string& relative, const UpdateSite& site) {
  for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
    if (site.system.IsLink(site.runDirectory + "/" + relative.substr(0, slash))) return true;
  return false;
}

bool ReadJournal(const UpdateSite& site, UpdateJournal& journal) {
  std::string text;
  // A journal that cannot be read is treated like none at all: nothing is logged or moved.
  if (!site.files.ReadWholeFile(JournalPath(site), text)) return false;
  UpdateJournal read;
  // The rules come first, so the link test below only builds paths from steps that passed them.
  bool sound = ReadJournalText(text, read) && FollowsJournalRules(read, site.runDirectory, site.dataFolder);
  for (std::size_t i = 0; sound && i < read.steps.size(); ++i)
    sound = !PassesThroughLink(read.steps[i].from, site) && !PassesThroughLink(read.steps[i].to, site);
  if (sound) {
    journal = std::move(read);
    return true;
  }
  // Under its other name the file is kept for inspection, and the next start does not read it as a
  // journal again.
  site.system.Rename(JournalPath(site), site.runDirectory + "/" + kRefusedJournalName);
  site.log(Gbk("更新记录文件不合规则，已移到一旁：") + kRefusedJournalName);
  return false;
}

// Returns the index of the first step that failed, or -1 when all were taken. Earlier steps stay
// in place; taking them back is left to the caller, through DiscardUpdate.
int TakeSteps(const UpdateJournal& journal, const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const std::string root = site.runDirectory + "/";
  for (std::size_t i = 0; i < journal.steps.size(); ++i) {
    const JournalStep& step = journal.steps[i];
    bool taken = false;
    switch (step.kind) {
      case JournalStep::Kind::Folder: taken = system.MakeDirectory(root + step.to); break;
      case JournalStep::Kind::Move: taken = system.Rename(root + step.from, root + step.to); break;
      case JournalStep::Kind::Link: taken = system.Link(root + step.from, root + step.to); break;
    }
    if (!taken) return static_cast<int>(i);
  }
  return -1;
}

bool IsCommitted(const UpdateJournal& journal, const UpdateSite& site) {
  // The files alone cannot tell a finished rollback from a commit when the program keeps its name:
  // the old program is back at the last step's target and the private folder is gone, just as
  // after a completed update. The flag settles it. Steps are empty in the journal written before
  // planning, and back() must not be called then.
  if (journal.discarding || journal.steps.empty()) return false;
  // The commit moves the new program out of the private folder; the folder
  // itself goes only once the update is complete.
  const std::string root = site.runDirectory + "/";
  return !site.system.Exists(root + journal.steps.back().from) && site.system.Exists(root + journal.steps.back().to);
}

void CompleteUpdate(const UpdateJournal& journal, const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const std::string root = site.runDirectory + "/";
  // With equal names the last rename has already replaced the old file, and this removal would
  // delete the new program.
  if (journal.program != journal.newProgram) system.RemoveFile(root + journal.program);
  system.RemoveFile(root + kOldProgramName);
  system.RemoveTree(root + journal.work);
  system.RemoveFile(root + journal.archive);
  // Remembered before the first step; only a journal of an older build
  // still needs it here.
  UpdateState state = ReadUpdateState(site.files, site.dataFolder);
  if (state.appliedSha256 != journal.sha256) {
    state.appliedSha256 = journal.sha256;
    if (!WriteUpdateState(site.files, site.dataFolder, state)) site.log(Gbk("无法记录已安装的更新包"));
  }
  // Last, because until then a start after an interruption still finds the journal, sees the
  // commit and repeats these removals.
  system.RemoveFile(JournalPath(site));
}

// The journal is taken by value so the flag can be set here without changing the caller's copy.
void DiscardUpdate(UpdateJournal journal, const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const std::string root = site.runDirectory + "/";
  if (!journal.discarding) {
    // Stored before the first step is undone, so a start after an interruption goes on taking back
    // and does not mistake the half-restored files for a commit.
    journal.discarding = true;
    WriteJournal(journal, site);
  }
  // Newest first; a step is taken back only when the files show it was taken,
  // so discarding twice (after an interruption) does no harm.
  for (auto step = journal.steps.rbegin(); step != journal.steps.rend(); ++step) {
    // For a folder step "from" is just the run directory, and its case does not use it.
    const std::string from = root + step->from, to = root + step->to;
    bool undone = true;
    switch (step->kind) {
      case JournalStep::Kind::Folder:
        if (system.Exists(to)) undone = system.RemoveFile(to);
        break;
      case JournalStep::Kind::Move:
        // A source that still exists means the move was not taken. Order matters for a replaced
        // file "a": its new version first goes back to work/files/a, which frees the name, and
        // then work/kept/a returns to "a".
        if (!system.Exists(from) && system.Exists(to)) undone = system.Rename(to, from);
        break;
      case JournalStep::Kind::Link:
        // Taken when both names lead to the one file, or when the first is
        // gone (the commit had put the new program there, and took it back).
        if (!system.Exists(from) && system.Exists(to)) undone = system.Rename(to, from);
        else if (system.SameFile(from, to)) undone = system.RemoveFile(to);
        break;
    }
    // A step that cannot be undone is logged and the loop goes on, so the older steps still get
    // their turn.
    if (!undone) site.log(Gbk("更新回退时无法恢复：") + Utf8ToGbk(step->to));
  }
  // Not applied after all: the archive applied before is the one to remember.
  UpdateState state = ReadUpdateState(site.files, site.dataFolder);
  // Only a state that already names this archive is changed: with former digest A and this one B,
  // a stored B goes back to A, while a stored A means the update stopped before it was remembered.
  if (state.appliedSha256 == journal.sha256 && journal.formerSha256 != journal.sha256) {
    state.appliedSha256 = journal.formerSha256;
    if (!WriteUpdateState(site.files, site.dataFolder, state)) site.log(Gbk("无法记录已安装的更新包"));
  }
  // Must follow the loop, since the files kept aside lie in this folder until they are moved back.
  system.RemoveTree(root + journal.work);
  system.RemoveFile(root + journal.archive);
  system.RemoveFile(JournalPath(site));
}

}  // namespace vk
