#include "update/replace_and_restart.h"

#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/archive_extraction.h"
#include "update/release_content.h"
#include "update/update_crypto.h"
#include "update/update_journal.h"
#include "update/update_paths.h"
#include "update/update_state.h"

namespace vk {

namespace {

// The part of path after its last "/".
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The steps that put the unpacked release (below work/files) in place,
// planned from what the run directory holds now. Folders that a kept-aside
// file needs inside the private folder are made here (they go with it).
// Empty when planned, else a GBK reason for the log.
std::string PlanSteps(UpdateJournal& journal, const std::vector<std::string>& files, const std::string& programEntry,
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
  const std::string noFolder = Gbk("无法创建临时目录");
  for (const std::string& file : files) {
    if (file == programEntry) continue;
    // A folder of the run directory that is a link leads elsewhere: nothing
    // is moved there, nor could it be taken back by the journal's rules.
    if (PassesThroughLink(file, site)) return Gbk("程序目录中的文件夹是符号链接：") + Utf8ToGbk(file);
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
      const std::string folder = file.substr(0, slash);
      if (system.Exists(root + folder) || !plannedFolders.insert(folder).second) continue;
      journal.steps.push_back({JournalStep::Kind::Folder, {}, folder});
    }
    if (system.Exists(root + file) && !keepAside(file)) return noFolder;
    journal.steps.push_back({JournalStep::Kind::Move, unpacked + file, file});
  }
  if (system.Exists(root + kOldProgramName) && !keepAside(kOldProgramName)) return noFolder;
  journal.steps.push_back({JournalStep::Kind::Link, journal.program, kOldProgramName});
  // The program's own name is replaced in one rename when the new one bears
  // it; the link keeps the old file for taking back until the end.
  if (journal.newProgram != journal.program && system.Exists(root + journal.newProgram) &&
      !keepAside(journal.newProgram))
    return noFolder;
  journal.steps.push_back({JournalStep::Kind::Move, unpacked + programEntry, journal.newProgram});
  return {};
}

// The marker goes to the new program just before it starts, and comes back
// when it cannot be started.
bool HandOverTo(const std::string& program, UpdateSystemPort& system) {
  system.LetGoOfInstance();
  if (system.StartProgram(program, {})) return true;
  system.TakeBackInstance();
  return false;
}

// One replacement, step by step; what it has done so far decides how it is
// given up (Replace's failures and faults thrown on the way alike).
class Replacement {
 public:
  Replacement(const LatestVersionRecord& record, const UpdateSite& site)
      : record_(record), site_(site), names_(UpdateFileNamesFor(site.runDirectory, record)) {}

  bool Replace();

  // Something was thrown: after the hand-over the new program runs and
  // completes the journal itself; before it, everything is taken back.
  bool AfterFault(const std::string& what) {
    if (handedOver_) {
      site_.log(Gbk("更新收尾时出错，由新版本完成：") + Utf8ToGbk(what));
      site_.system.EndProcess(0);
      return true;
    }
    return GiveUp(Gbk("意外错误：") + Utf8ToGbk(what));
  }

 private:
  // forContent: the release itself is at fault (its digest was the signed
  // one), so the same archive is not downloaded again.
  bool GiveUp(const std::string& why, bool forContent = false) {
    if (journalWritten_) {
      DiscardUpdate(journal_, site_);
    } else {
      site_.system.RemoveFile(names_.archivePath);
    }
    if (forContent) RememberRefused();
    site_.log(Gbk("更新未完成，程序照常运行：") + why);
    return false;
  }

  void RememberRefused() {
    UpdateState state = ReadUpdateState(site_.files, site_.dataFolder);
    state.refusedSha256 = record_.sha256;
    if (!WriteUpdateState(site_.files, site_.dataFolder, state)) site_.log(Gbk("无法记录被拒绝的更新包"));
  }

  const LatestVersionRecord& record_;
  const UpdateSite& site_;
  const UpdateFileNames names_;
  UpdateJournal journal_;
  bool journalWritten_ = false;
  bool handedOver_ = false;
};

bool Replacement::Replace() {
  UpdateSystemPort& system = site_.system;
  if (Sha256OfFile(names_.archivePath) != record_.sha256) return GiveUp(Gbk("下载的文件校验失败"));
  const std::string program = system.ExecutablePath();
  journal_.program = FileNameOf(program);
  journal_.newProgram = names_.versionedFile;
  journal_.archive = names_.archiveFile;
  journal_.sha256 = record_.sha256;
  journal_.formerSha256 = ReadUpdateState(site_.files, site_.dataFolder).appliedSha256;
  if (program != site_.runDirectory + "/" + journal_.program || !IsPlainFileName(journal_.program) ||
      journal_.program == kOldProgramName || !IsValidFullPath(names_.oldPath) || !IsValidFullPath(names_.versionedPath))
    return GiveUp(Gbk("文件路径无效"));

  // Unpacked and checked while the run directory is still as it was. The
  // journal names the private folder before it exists, so nothing is left
  // behind whenever the process is cut short.
  journal_.work = NewWorkFolderName();
  if (!WriteJournal(journal_, site_)) return GiveUp(Gbk("无法写入更新记录文件"));
  journalWritten_ = true;
  const std::string work = site_.runDirectory + "/" + journal_.work;
  if (!system.MakePrivateDirectory(work)) {
    // Whatever is there by that name is not ours to take back.
    system.RemoveFile(site_.runDirectory + "/" + kJournalName);
    journalWritten_ = false;
    return GiveUp(Gbk("无法创建临时目录"));
  }
  if (!system.MakeDirectory(work + "/files") || !system.MakeDirectory(work + "/kept"))
    return GiveUp(Gbk("无法创建临时目录"));
  const ExtractionResult extraction = ExtractArchive(names_.archivePath, work + "/files", kMaxUnpackedBytes);
  if (!extraction.ok)
    return extraction.writeFailed ? GiveUp(Gbk("无法解压更新包（磁盘空间或权限不足）"))
                                  : GiveUp(Gbk("更新包无法解压"), true);
  if (const std::string fault = ReleaseContentFault(extraction, names_.extractedFile, journal_, site_); !fault.empty())
    return GiveUp(fault, true);

  if (const std::string why = PlanSteps(journal_, extraction.files, names_.extractedFile, site_); !why.empty())
    return GiveUp(why);
  if (!WriteJournal(journal_, site_)) return GiveUp(Gbk("无法写入更新记录文件"));
  // Remembered before anything moves: were it not, a release whose program
  // reports another version than its record would update at every start.
  UpdateState state = ReadUpdateState(site_.files, site_.dataFolder);
  state.appliedSha256 = record_.sha256;
  if (!WriteUpdateState(site_.files, site_.dataFolder, state)) return GiveUp(Gbk("无法在数据目录记录更新包"));
  if (const int failed = TakeSteps(journal_, site_); failed >= 0)
    return GiveUp(Gbk("无法替换文件：") + Utf8ToGbk(journal_.steps[static_cast<std::size_t>(failed)].to));
  system.RemoveFile(names_.archivePath);

  if (!HandOverTo(names_.versionedPath, system)) return GiveUp(Gbk("无法启动新程序"));
  // The new program runs from here on: nothing is taken back any more.
  handedOver_ = true;
  CompleteUpdate(journal_, site_);
  site_.log(Gbk("更新完成，已启动新版本 ") + Utf8ToGbk(record_.latestVersion));
  system.EndProcess(0);
  return true;
}

}  // namespace

bool ReplaceAndRestart(const LatestVersionRecord& record, const UpdateSite& site) {
  Replacement replacement(record, site);
  try {
    return replacement.Replace();
  } catch (const std::exception& fault) {
    return replacement.AfterFault(fault.what());
  } catch (...) {
    return replacement.AfterFault("unknown");
  }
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
  // The new program finds the journal when the old one that started it is
  // still finishing (or was cut short finishing): the update did complete,
  // and this process is its result. Only the old program, started again by
  // the user after its update was cut short, has news for the log; it has
  // just lost its name, and the new one takes over as at the end of an update.
  const bool oldProgram =
      journal.program != journal.newProgram && running == site.runDirectory + "/" + journal.program;
  if (!oldProgram) return false;
  site.log(Gbk("上次被中断的更新已完成：") + Utf8ToGbk(journal.newProgram));
  const std::string newProgram = site.runDirectory + "/" + journal.newProgram;
  if (!HandOverTo(newProgram, site.system)) {
    site.log(Gbk("无法启动新程序：") + Utf8ToGbk(newProgram));
    return false;
  }
  site.system.EndProcess(0);
  return true;
}

}  // namespace vk
