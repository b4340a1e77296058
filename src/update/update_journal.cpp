#include "update/update_journal.h"

#include <nlohmann/json.hpp>
#include <random>

#include "ports/files_port.h"
#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/archive_extraction.h"
#include "update/json_member.h"
#include "update/update_paths.h"
#include "update/update_state.h"

namespace vk {

namespace {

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

// A path relative to the run directory that stays inside it (the archive's
// entry rule).
bool IsInside(const std::string& path) { return IsSafeEntryName(path) && !path.ends_with('/'); }

std::string JournalPath(const UpdateSite& site) { return site.runDirectory + "/" + kJournalName; }

}  // namespace

std::string JournalText(const UpdateJournal& journal) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const JournalStep& step : journal.steps) {
    if (step.kind == JournalStep::Kind::Folder)
      steps.push_back({KindName(step.kind), step.to});
    else
      steps.push_back({KindName(step.kind), step.from, step.to});
  }
  const nlohmann::ordered_json doc{{"program", journal.program}, {"newProgram", journal.newProgram},
                                   {"work", journal.work},       {"archive", journal.archive},
                                   {"sha256", journal.sha256},   {"discarding", journal.discarding},
                                   {"steps", steps}};
  return doc.dump(1) + "\n";
}

std::string NewWorkFolderName() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = kWorkFolderPrefix;
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[pick(random)]);
  return name;
}

bool ReadJournalText(std::string_view text, UpdateJournal& journal) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  UpdateJournal read;
  const auto discarding = doc.find("discarding");
  const auto steps = doc.find("steps");
  if (!ReadTextMember(doc, "program", read.program) || !ReadTextMember(doc, "newProgram", read.newProgram) ||
      !ReadTextMember(doc, "work", read.work) || !ReadTextMember(doc, "archive", read.archive) ||
      !ReadTextMember(doc, "sha256", read.sha256) || discarding == doc.end() || !discarding->is_boolean() ||
      steps == doc.end() || !steps->is_array())
    return false;
  read.discarding = discarding->get<bool>();
  for (const std::string* path : {&read.program, &read.newProgram, &read.work, &read.archive})
    if (!IsInside(*path)) return false;
  for (const nlohmann::json& entry : *steps) {
    JournalStep step;
    if (!entry.is_array() || entry.size() < 2 || !entry[0].is_string() ||
        !ReadKind(entry[0].get<std::string>(), step.kind))
      return false;
    const std::size_t paths = step.kind == JournalStep::Kind::Folder ? 1 : 2;
    if (entry.size() != paths + 1) return false;
    for (std::size_t i = 1; i <= paths; ++i)
      if (!entry[i].is_string() || !IsInside(entry[i].get<std::string>())) return false;
    if (paths == 2) step.from = entry[1].get<std::string>();
    step.to = entry[paths].get<std::string>();
    read.steps.push_back(std::move(step));
  }
  journal = std::move(read);
  return true;
}

bool WriteJournal(const UpdateJournal& journal, const UpdateSite& site) {
  return site.files.WriteWholeFile(JournalPath(site), JournalText(journal));
}

bool ReadJournal(const UpdateSite& site, UpdateJournal& journal) {
  std::string text;
  if (!site.files.ReadWholeFile(JournalPath(site), text)) return false;
  if (ReadJournalText(text, journal)) return true;
  site.system.RemoveFile(JournalPath(site));
  site.log(Gbk("更新记录文件无法读取，已删除"));
  return false;
}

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
  if (journal.discarding || journal.steps.empty()) return false;
  // The commit moves the new program out of the private folder; the folder
  // itself goes only once the update is complete.
  const std::string root = site.runDirectory + "/";
  return !site.system.Exists(root + journal.steps.back().from) && site.system.Exists(root + journal.steps.back().to);
}

void CompleteUpdate(const UpdateJournal& journal, const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const std::string root = site.runDirectory + "/";
  if (journal.program != journal.newProgram) system.RemoveFile(root + journal.program);
  system.RemoveFile(root + kOldProgramName);
  system.RemoveTree(root + journal.work);
  system.RemoveFile(root + journal.archive);
  UpdateState state = ReadUpdateState(site.files, site.dataFolder);
  state.appliedSha256 = journal.sha256;
  if (!WriteUpdateState(site.files, site.dataFolder, state)) site.log(Gbk("无法记录已安装的更新包"));
  system.RemoveFile(JournalPath(site));
}

void DiscardUpdate(UpdateJournal journal, const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const std::string root = site.runDirectory + "/";
  if (!journal.discarding) {
    journal.discarding = true;
    WriteJournal(journal, site);
  }
  // Newest first; a step is taken back only when the files show it was taken,
  // so discarding twice (after an interruption) does no harm.
  for (auto step = journal.steps.rbegin(); step != journal.steps.rend(); ++step) {
    const std::string from = root + step->from, to = root + step->to;
    bool undone = true;
    switch (step->kind) {
      case JournalStep::Kind::Folder:
        if (system.Exists(to)) undone = system.RemoveFile(to);
        break;
      case JournalStep::Kind::Move:
        if (!system.Exists(from) && system.Exists(to)) undone = system.Rename(to, from);
        break;
      case JournalStep::Kind::Link:
        // Taken when both names lead to the one file, or when the first is
        // gone (the commit had put the new program there, and took it back).
        if (!system.Exists(from) && system.Exists(to)) undone = system.Rename(to, from);
        else if (system.SameFile(from, to)) undone = system.RemoveFile(to);
        break;
    }
    if (!undone) site.log(Gbk("更新回退时无法恢复：") + Utf8ToGbk(step->to));
  }
  system.RemoveTree(root + journal.work);
  system.RemoveFile(root + journal.archive);
  system.RemoveFile(JournalPath(site));
}

}  // namespace vk
