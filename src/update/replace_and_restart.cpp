#include "update/replace_and_restart.h"

#include <utility>
#include <vector>

#include "ports/update_system_port.h"
#include "text/encoding.h"
#include "update/archive_extraction.h"
#include "update/update_crypto.h"
#include "update/update_paths.h"
#include "update/update_state.h"

namespace vk {

namespace {

// The steps taken so far, so they can be taken back in reverse order.
class Journal {
 public:
  Journal(UpdateSystemPort& system, const UpdateLog& log) : system_(system), log_(log) {}

  bool Rename(const std::string& from, const std::string& to) {
    if (!system_.Rename(from, to)) return false;
    steps_.push_back({Step::Renamed, from, to});
    return true;
  }

  // The parent folders of relative below root that are missing are made.
  bool MakeParents(const std::string& root, const std::string& relative, bool remember) {
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
      const std::string folder = root + "/" + relative.substr(0, slash);
      if (system_.Exists(folder)) continue;
      if (!system_.MakeDirectory(folder)) return false;
      if (remember) steps_.push_back({Step::MadeFolder, folder, {}});
    }
    return true;
  }

  // Puts from at to; what was at to is first moved to keep (inside the
  // private folder), so undoing brings it back.
  bool Place(const std::string& from, const std::string& to, const std::string& keepRoot, const std::string& name) {
    if (system_.Exists(to) && (!MakeParents(keepRoot, name, false) || !Rename(to, keepRoot + "/" + name))) return false;
    return Rename(from, to);
  }

  void Undo() {
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
      const bool undone = step->kind == Step::Renamed ? system_.Rename(step->second, step->first)
                                                      : system_.RemoveFile(step->first);
      if (!undone) log_(Gbk("更新回退时无法恢复：") + step->first);
    }
    steps_.clear();
  }

 private:
  struct Step {
    enum Kind { Renamed, MadeFolder } kind;
    std::string first, second;
  };
  UpdateSystemPort& system_;
  const UpdateLog& log_;
  std::vector<Step> steps_;
};

}  // namespace

bool ReplaceAndRestart(const LatestVersionRecord& record, const UpdateSite& site) {
  const std::string& runDirectory = site.runDirectory;
  UpdateSystemPort& system = site.system;
  const UpdateLog& log = site.log;
  const UpdateFileNames names = UpdateFileNamesFor(runDirectory, record);
  Journal journal(system, log);
  std::string work;
  auto giveUp = [&](const std::string& why) {
    journal.Undo();
    if (!work.empty()) system.RemoveTree(work);
    system.RemoveFile(names.archivePath);
    log(Gbk("更新未完成，程序照常运行：") + why);
    return false;
  };

  if (Sha256OfFile(names.archivePath) != record.sha256) return giveUp(Gbk("下载的文件校验失败"));
  const std::string program = system.ExecutablePath();
  if (program.empty() || !IsValidFullPath(names.oldPath) || !IsValidFullPath(names.versionedPath))
    return giveUp(Gbk("文件路径无效"));

  if (!journal.Rename(program, names.oldPath)) return giveUp(Gbk("无法重命名正在运行的程序"));

  work = system.MakePrivateDirectory(runDirectory, ".velkarin-update-");
  if (work.empty()) return giveUp(Gbk("无法创建临时目录"));
  const std::string unpacked = work + "/files";
  const std::string kept = work + "/kept";
  if (!system.MakeDirectory(unpacked) || !system.MakeDirectory(kept)) return giveUp(Gbk("无法创建临时目录"));
  const ExtractionResult extraction = ExtractArchive(names.archivePath, unpacked, kMaxUnpackedBytes);
  for (const std::string& entry : extraction.skipped) log(Gbk("更新包中不安全的条目已跳过：") + Utf8ToGbk(entry));
  if (!extraction.ok) return giveUp(Gbk("更新包无法解压"));
  // The maker's releases hold plain files only: one that tries to reach
  // outside its folder or holds links is not taken at all.
  if (!extraction.skipped.empty()) return giveUp(Gbk("更新包含有不安全的条目"));
  bool holdsProgram = false;
  for (const std::string& file : extraction.files) holdsProgram = holdsProgram || file == names.extractedFile;
  if (!holdsProgram) return giveUp(Gbk("更新包中没有程序文件"));

  for (const std::string& file : extraction.files) {
    if (!journal.MakeParents(runDirectory, file, true) ||
        !journal.Place(unpacked + "/" + file, runDirectory + "/" + file, kept, file))
      return giveUp(Gbk("无法替换文件：") + Utf8ToGbk(file));
  }
  if (!journal.Place(names.extractedPath, names.versionedPath, kept, names.versionedFile))
    return giveUp(Gbk("无法重命名新程序"));
  if (!system.RemoveFile(names.archivePath)) return giveUp(Gbk("无法删除更新包"));

  system.LetGoOfInstance();
  if (!system.StartProgram(names.versionedPath, {})) {
    system.TakeBackInstance();
    return giveUp(Gbk("无法启动新程序"));
  }
  // The new program runs from here on: nothing is taken back any more.
  if (!system.RemoveFile(names.oldPath)) log(Gbk("旧程序文件无法删除：") + Utf8ToGbk(names.oldPath));
  system.RemoveTree(work);
  // Never again: a release whose program reports another version than its
  // record would otherwise update at every start.
  UpdateState state = ReadUpdateState(site.files, site.dataFolder);
  state.appliedSha256 = record.sha256;
  if (!WriteUpdateState(site.files, site.dataFolder, state)) log(Gbk("无法记录已安装的更新包"));
  log(Gbk("更新完成，已启动新版本 ") + Utf8ToGbk(record.latestVersion));
  system.EndProcess(0);
  return true;
}

}  // namespace vk
