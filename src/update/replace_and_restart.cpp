#include "update/replace_and_restart.h"

#include <set>
#include <utility>
#include <vector>

#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/archive_extraction.h"
#include "update/update_crypto.h"
#include "update/update_journal.h"
#include "update/update_paths.h"

namespace vk {

namespace {

// The part of path after its last "/".
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The first step of a relative path.
std::string TopNameOf(const std::string& relative) { return relative.substr(0, relative.find('/')); }

// Names the update itself uses in the run directory: a release file of that
// name would overwrite the journal, a private folder, the running program or
// one of its names.
bool IsReservedName(const std::string& top, const UpdateJournal& journal) {
  return top == kJournalName || top == kOldProgramName || top == journal.program || top == journal.newProgram ||
         top.starts_with(kWorkFolderPrefix);
}

// The steps that put the unpacked release (below work/files) in place,
// planned from what the run directory holds now. Folders that a kept-aside
// file needs inside the private folder are made here (they go with it).
bool PlanSteps(UpdateJournal& journal, const std::vector<std::string>& files, const std::string& programEntry,
               const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const std::string root = site.runDirectory + "/";
  const std::string unpacked = journal.work + "/files/";
  const std::string kept = journal.work + "/kept/";
  std::set<std::string> plannedFolders;
  auto keepAside = [&](const std::string& name) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      const std::string folder = root + kept + name.substr(0, slash);
      if (!system.Exists(folder) && !system.MakeDirectory(folder)) return false;
    }
    journal.steps.push_back({JournalStep::Kind::Move, name, kept + name});
    return true;
  };
  for (const std::string& file : files) {
    if (file == programEntry) continue;
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
      const std::string folder = file.substr(0, slash);
      if (system.Exists(root + folder) || !plannedFolders.insert(folder).second) continue;
      journal.steps.push_back({JournalStep::Kind::Folder, {}, folder});
    }
    if (system.Exists(root + file) && !keepAside(file)) return false;
    journal.steps.push_back({JournalStep::Kind::Move, unpacked + file, file});
  }
  if (system.Exists(root + kOldProgramName) && !keepAside(kOldProgramName)) return false;
  journal.steps.push_back({JournalStep::Kind::Link, journal.program, kOldProgramName});
  // The program's own name is replaced in one rename when the new one bears
  // it; the link keeps the old file for taking back until the end.
  if (journal.newProgram != journal.program && system.Exists(root + journal.newProgram) &&
      !keepAside(journal.newProgram))
    return false;
  journal.steps.push_back({JournalStep::Kind::Move, unpacked + programEntry, journal.newProgram});
  return true;
}

// The marker goes to the new program just before it starts, and comes back
// when it cannot be started.
bool HandOverTo(const std::string& program, UpdateSystemPort& system) {
  system.LetGoOfInstance();
  if (system.StartProgram(program, {})) return true;
  system.TakeBackInstance();
  return false;
}

}  // namespace

bool ReplaceAndRestart(const LatestVersionRecord& record, const UpdateSite& site) {
  UpdateSystemPort& system = site.system;
  const UpdateFileNames names = UpdateFileNamesFor(site.runDirectory, record);
  UpdateJournal journal;
  bool journalWritten = false;
  auto giveUp = [&](const std::string& why) {
    if (journalWritten)
      DiscardUpdate(journal, site);
    else
      system.RemoveFile(names.archivePath);
    site.log(Gbk("更新未完成，程序照常运行：") + why);
    return false;
  };

  if (Sha256OfFile(names.archivePath) != record.sha256) return giveUp(Gbk("下载的文件校验失败"));
  const std::string program = system.ExecutablePath();
  journal.program = FileNameOf(program);
  journal.newProgram = names.versionedFile;
  journal.archive = names.archiveFile;
  journal.sha256 = record.sha256;
  if (program != site.runDirectory + "/" + journal.program || !IsSafeEntryName(journal.program) ||
      journal.program == kOldProgramName || !IsValidFullPath(names.oldPath) || !IsValidFullPath(names.versionedPath))
    return giveUp(Gbk("文件路径无效"));

  // Unpacked and checked while the run directory is still as it was. The
  // journal names the private folder before it exists, so nothing is left
  // behind whenever the process is cut short.
  journal.work = NewWorkFolderName();
  if (!WriteJournal(journal, site)) return giveUp(Gbk("无法写入更新记录文件"));
  journalWritten = true;
  const std::string work = site.runDirectory + "/" + journal.work;
  if (!system.MakePrivateDirectory(work)) {
    // Whatever is there by that name is not ours to take back.
    system.RemoveFile(site.runDirectory + "/" + kJournalName);
    journalWritten = false;
    return giveUp(Gbk("无法创建临时目录"));
  }
  if (!system.MakeDirectory(work + "/files") || !system.MakeDirectory(work + "/kept"))
    return giveUp(Gbk("无法创建临时目录"));
  const ExtractionResult extraction = ExtractArchive(names.archivePath, work + "/files", kMaxUnpackedBytes);
  for (const std::string& entry : extraction.skipped) site.log(Gbk("更新包中不安全的条目已跳过：") + Utf8ToGbk(entry));
  if (!extraction.ok) return giveUp(Gbk("更新包无法解压"));
  // The maker's releases hold plain files only: one that tries to reach
  // outside its folder or holds links is not taken at all.
  if (!extraction.skipped.empty()) return giveUp(Gbk("更新包含有不安全的条目"));
  bool holdsProgram = false;
  for (const std::string& file : extraction.files) {
    if (file == names.extractedFile) holdsProgram = true;
    else if (IsReservedName(TopNameOf(file), journal)) return giveUp(Gbk("更新包含有保留的文件名：") + Utf8ToGbk(file));
  }
  if (!holdsProgram) return giveUp(Gbk("更新包中没有程序文件"));

  if (!PlanSteps(journal, extraction.files, names.extractedFile, site)) return giveUp(Gbk("无法创建临时目录"));
  if (!WriteJournal(journal, site)) return giveUp(Gbk("无法写入更新记录文件"));
  if (const int failed = TakeSteps(journal, site); failed >= 0)
    return giveUp(Gbk("无法替换文件：") + Utf8ToGbk(journal.steps[static_cast<std::size_t>(failed)].to));
  system.RemoveFile(names.archivePath);

  if (!HandOverTo(names.versionedPath, system)) return giveUp(Gbk("无法启动新程序"));
  // The new program runs from here on: nothing is taken back any more.
  CompleteUpdate(journal, site);
  site.log(Gbk("更新完成，已启动新版本 ") + Utf8ToGbk(record.latestVersion));
  system.EndProcess(0);
  return true;
}

bool RecoverInterruptedUpdate(const UpdateSite& site) {
  UpdateJournal journal;
  if (!ReadJournal(site, journal)) return false;
  // Asked first: once its name is gone the system names the file no more.
  const std::string running = site.system.ExecutablePath();
  if (!IsCommitted(journal, site)) {
    DiscardUpdate(journal, site);
    site.log(Gbk("上次更新被中断，已撤回，程序保持原版本"));
    return false;
  }
  CompleteUpdate(journal, site);
  site.log(Gbk("上次被中断的更新已完成：") + Utf8ToGbk(journal.newProgram));
  // This process may be the old program, which has just lost its name: the
  // new one takes over, as at the end of an update.
  const std::string newProgram = site.runDirectory + "/" + journal.newProgram;
  if (journal.program == journal.newProgram || running != site.runDirectory + "/" + journal.program) return false;
  if (!HandOverTo(newProgram, site.system)) {
    site.log(Gbk("无法启动新程序：") + Utf8ToGbk(newProgram));
    return false;
  }
  site.system.EndProcess(0);
  return true;
}

}  // namespace vk
