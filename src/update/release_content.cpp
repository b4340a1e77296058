#include "update/release_content.h"

#include "text/encoding.h"
#include "update/update_paths.h"
#include "update/users_names.h"

namespace vk {

namespace {

// The first step of a relative path.
std::string TopNameOf(const std::string& relative) { return relative.substr(0, relative.find('/')); }

// Names the update itself uses in the run directory: a release file of that
// name would overwrite the journal, a private folder, the download, the
// running program or one of its names.
bool IsUpdatesOwnName(const std::string& top, const UpdateJournal& journal) {
  return top == kJournalName || top == kOldProgramName || top == journal.program || top == journal.newProgram ||
         top.starts_with(kWorkFolderPrefix);
}

// A name of no known encoding, readable in the log: bytes outside ASCII as \xNN.
std::string Escaped(const std::string& raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      text.push_back(c);
    } else {
      text += "\\x";
      text.push_back(kHex[u >> 4]);
      text.push_back(kHex[u & 0x0F]);
    }
  }
  return text;
}

}  // namespace

std::string ReleaseContentFault(const ExtractionResult& extraction, const std::string& programEntry,
                                const UpdateJournal& journal, const UpdateSite& site) {
  for (const std::string& raw : extraction.undecodable)
    site.log(Gbk("更新包中的文件名无法识别（既非 GBK 也非 UTF-8）：") + Escaped(raw));
  for (const std::string& entry : extraction.skipped) site.log(Gbk("更新包中不安全的条目已跳过：") + Utf8ToGbk(entry));
  if (!extraction.undecodable.empty()) return Gbk("更新包中有无法识别的文件名");
  // The maker's releases hold plain files only: one that tries to reach
  // outside its folder or holds links is not taken at all.
  if (!extraction.skipped.empty()) return Gbk("更新包含有不安全的条目");
  for (const std::vector<std::string>* names : {&extraction.folders, &extraction.files}) {
    for (const std::string& name : *names) {
      const std::string top = TopNameOf(name);
      if (name != programEntry && IsUpdatesOwnName(top, journal))
        return Gbk("更新包含有保留的文件名：") + Utf8ToGbk(name);
      if (IsUsersName(top, site.runDirectory, site.dataFolder))
        return Gbk("更新包含有用户数据的文件名：") + Utf8ToGbk(name);
    }
  }
  for (const std::string& file : extraction.files)
    if (file == programEntry) return {};
  return Gbk("更新包中没有程序文件");
}

}  // namespace vk
