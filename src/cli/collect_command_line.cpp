/*
 * Runs the segments and overdue commands: each turns its options into a portal query, hands it to
 * a collector, prints the collected entries on out and logs on err. ParseCollectArguments does the
 * work both share, and either ends the command with an exit status or fills a CollectArguments.
 * Each command then adds its own path and query suffix to the portal's address. Printing starts
 * after the collecting has ended, also when it ended early, so the exit status from ExitFor tells
 * a complete list from a partial one.
 */
#include "cli/collect_command_line.h"

#include <ostream>

#include "app/data_folder.h"
#include "cli/command_line.h"
#include "cli/log_english.h"
#include "cli/messages.h"
#include "cli/option_parser.h"
#include "cli/printed_text.h"
#include "collect/overdue_collection.h"
#include "collect/segment_collection.h"
#include "lists/list_layouts.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_system.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk::cli {

namespace {

constexpr const char* kCommonOptionsHelp =
    "  --portal 网址       地区门户的网址（http 或 https，不带路径），例如 https://gd.122.gov.cn\n"
    "                      the regional portal's base URL (http or https, no path)\n"
    "  --glbm 代码         管理部门代码 / management office code (glbm)\n"
    "  --hpzl 代码         号牌种类代码 / plate kind code (hpzl), e.g. 02\n"
    "  --cookie-file 文件  已登录浏览器的 Cookie 文本（name=value; name2=value2），不出现在进程列表中\n"
    "                      the signed-in browser's cookie text, kept out of the process list\n"
    "  --ca-file 文件      额外信任的证书颁发机构 (PEM) / extra certificate authorities to trust\n"
    "  --help              显示本说明 / show this text\n";

constexpr const char* kExitHelp =
    "日志写到标准错误。退出码 / Exit status: 0 读到空页（采集完整）/ ended on an empty page,\n"
    "  1 门户未正常应答或文件无法读写 / the portal stopped answering or a file failed, 2 命令行有误 / bad command line\n";

// The first literal is wrapped in std::string because two plain character pointers cannot be
// joined with +; from there on each + appends to a string.
const std::string kSegmentsHelp = std::string(
    "用法 / Usage:\n"
    "  velkarin-cli segments --portal 网址 --glbm 代码 --hpzl 代码 --start 日期 --end 日期 [--cookie-file 文件]\n"
    "\n"
    "逐页采集地区门户投放的号段，与窗口中的“采集号段”相同；每行输出一个号段：号段<TAB>投放时间 (UTF-8)，\n"
    "正是 velkarin-cli filter 读取的格式。\n"
    "Collects the released segments page by page, as the window's \"采集号段\" does, and prints\n"
    "one per line, segment<TAB>release date (UTF-8): what velkarin-cli filter reads.\n"
    "\n"
    "选项 / Options:\n") + kCommonOptionsHelp +
    "  --start 日期        投放起始日期 / first release date (startTime), e.g. 2026-11-01\n"
    "  --end 日期          投放截止日期 / last release date (endTime)\n\n" + kExitHelp;

const std::string kOverdueHelp = std::string(
    "用法 / Usage:\n"
    "  velkarin-cli overdue --portal 网址 --glbm 代码 --hpzl 代码 [--cookie-file 文件] [--data-dir 目录]\n"
    "\n"
    "取得今天该管理部门、号牌种类的逾期号牌，与窗口中的“采集逾期”相同：今天的逾期文件存在时直接读取，\n"
    "否则逐页向门户采集，采集完整时写入今天的文件。每行输出一个号牌 (UTF-8)。\n"
    "Loads today's overdue plates of the office and kind, as the window's \"采集逾期\" does: from\n"
    "today's file when there is one, else from the portal, page by page, saving a complete list\n"
    "as today's file. Prints one plate per line (UTF-8).\n"
    "\n"
    "选项 / Options:\n") + kCommonOptionsHelp +
    "  --data-dir 目录     逾期文件所在目录 (默认为程序目录下的 data；不可写或已安装时为 ~/.local/share/velkarin/data)\n"
    "                      folder of the daily files (default: data beside the program, or\n"
    "                      ~/.local/share/velkarin/data when that is not writable)\n\n" + kExitHelp;

// What ParseCollectArguments hands to a command. query.requestUrl holds the bare portal address
// until the command appends its list path, and startTime and endTime stay empty for overdue, which
// does not take those options.
struct CollectArguments {
  PortalQuery query;
  std::string glbm, hpzl, startTime, endTime;  // GBK
  // Kept as typed, without the GBK conversion of the codes and dates; empty means that
  // RunOverdueCommand chooses the folder itself.
  std::string dataFolder;
};

// The cookie file's text without the line end an editor leaves.
bool ReadCookieFile(const std::string& path, std::string& cookieText) {
  // Nothing is trimmed when reading fails. Both line end characters are taken off, so "a=1;
  // b=2\r\n" becomes "a=1; b=2"; a file holding nothing but line ends gives an empty text and
  // still counts as read.
  if (!ReadWholeFile(path, cookieText)) return false;
  while (!cookieText.empty() && (cookieText.back() == '\n' || cookieText.back() == '\r')) cookieText.pop_back();
  return true;
}

// Reads the command line; returns -1 when the command should go on, else its exit status.
int ParseCollectArguments(const std::string& command, const std::vector<std::string>& args,
                          const std::vector<std::string>& required, const std::set<std::string>& extra,
                          const std::string& help, std::ostream& out, std::ostream& err, CollectArguments& result) {
  // From here on problem keeps the first fault found: each later check runs only while it is
  // empty, so the user gets one line about the earliest fault and not the last one.
  std::set<std::string> valueOptions = {"--portal", "--glbm", "--hpzl", "--cookie-file", "--ca-file"};
  valueOptions.insert(extra.begin(), extra.end());
  const ParsedOptions parsed = ParseOptions(args, valueOptions, {"--help", "-h"});
  std::string problem = parsed.error;
  if (problem.empty() && !parsed.positional.empty()) problem = Say(msg::kUnexpectedArgument, {parsed.positional[0]});
  // Help is answered after the syntax checks but before the required options are looked at. So
  // "segments --help" alone prints the text, while "segments --help extra" is refused for its
  // extra argument.
  if (problem.empty() && WantsHelp(parsed)) {
    out << help;
    return kExitOk;
  }
  // An option given with an empty value counts as missing too, so --glbm "" is refused just like
  // no --glbm at all.
  for (const std::string& name : required)
    if (problem.empty() && OptionValue(parsed, name).empty()) problem = Say(msg::kMissingOption, {name});
  const std::string portal = OptionValue(parsed, "--portal");
  // The scheme is compared as typed, in lower case; an address without one of the two prefixes
  // never reaches the collector.
  if (problem.empty() && !portal.starts_with("http://") && !portal.starts_with("https://"))
    problem = Say(msg::kPortalScheme);
  if (!problem.empty()) return RefuseCommandLine(err, command, problem);
  // The commands append their own list path to this text, so trailing slashes are taken off first:
  // a portal typed with "//" at its end gives the same base as one typed without.
  std::string base = portal;
  while (base.ends_with("/")) base.pop_back();
  result.query.requestUrl = base;
  // The file is optional, and without it cookieText stays empty. One that is named but cannot be
  // read ends with kExitFailed and not kExitUsage, because the command line itself was well
  // formed.
  if (const std::string file = OptionValue(parsed, "--cookie-file"); !file.empty() && !ReadCookieFile(file, result.query.cookieText)) {
    err << Say(msg::kCannotReadCookies, {file}) << '\n';
    return kExitFailed;
  }
  result.query.client.caFile = OptionValue(parsed, "--ca-file");
  // Arguments arrive as UTF-8 while the query suffixes and the store's file names are built from
  // GBK texts, so the codes and dates are converted here, once for both commands. File and folder
  // names are left as typed.
  result.glbm = Utf8ToGbk(OptionValue(parsed, "--glbm"));
  result.hpzl = Utf8ToGbk(OptionValue(parsed, "--hpzl"));
  result.startTime = Utf8ToGbk(OptionValue(parsed, "--start"));
  result.endTime = Utf8ToGbk(OptionValue(parsed, "--end"));
  result.dataFolder = OptionValue(parsed, "--data-dir");
  return -1;
}

// The returned function holds a reference to err, so it must not be used after that stream is
// gone. The flush after each line lets progress show while a long collection is still running.
CollectionLog ErrorLog(std::ostream& err) {
  return [&err](const std::string& line) { err << WithEnglish(PrintedText(line)) << '\n' << std::flush; };
}

// Flushing comes first because a failed write may show in the state of out only once its buffer is
// emptied. A collection that ended on an empty page but could not be printed in full therefore
// gives 1, not 0.
int ExitFor(CollectionEnd end, std::ostream& out) {
  out.flush();
  return end == CollectionEnd::EmptyPage && out ? kExitOk : kExitFailed;
}

}  // namespace

// Collects into a list first and prints it afterwards, so standard output carries segment rows
// alone and the log stays on err.
int RunSegmentsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CollectArguments a;
  const int status = ParseCollectArguments("segments", args, {"--portal", "--glbm", "--hpzl", "--start", "--end"},
                                           {"--start", "--end"}, kSegmentsHelp, out, err, a);
  // The test is >= 0 and not > 0 because printed help gives status 0, which must also stop the
  // command here; -1 alone means go on.
  if (status >= 0) return status;
  a.query.requestUrl += kSegmentListPath;
  a.query.querySuffix = SegmentQuerySuffix(a.glbm, a.hpzl, a.startTime, a.endTime);
  ListModel segments(kSegmentListLayout);
  // A script reads the closing line as "all collected": after a failure the
  // line before it says what is missing instead.
  const CollectionEnd end = CollectSegments(a.query, segments, ErrorLog(err), SegmentsClosingLine::OnlyWhenComplete);
  // Rows gathered before a failure are printed as well; a caller has to look at the exit status to
  // know whether the list is complete.
  segments.ForEachRow([&out](const ListRow& row) {
    out << PrintedText(row.texts[kSegmentTextColumn]) << '\t' << PrintedText(row.texts[kReleaseDateColumn]) << '\n';
  });
  return ExitFor(end, out);
}

// Prefers today's file over the portal, so a second run on the same day, with the same codes and
// folder, needs no request once a list has been saved. Both ways fill the same list, which is
// printed at one place below.
int RunOverdueCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CollectArguments a;
  const int status =
      ParseCollectArguments("overdue", args, {"--portal", "--glbm", "--hpzl"}, {"--data-dir"}, kOverdueHelp, out, err, a);
  if (status >= 0) return status;
  PosixSystem system;
  PosixFiles files;
  if (a.dataFolder.empty()) {
    std::string note;
    a.dataFolder = ChooseDataFolder(system, files, note);
    // The note goes to err, since standard output is meant to hold plates and nothing else.
    if (!note.empty()) err << WithEnglish(GbkToUtf8(note)) << '\n';
  }
  // The folder is made ready before any page is requested, so one that cannot be created stops the
  // command at once and not after a whole collection that could not be saved.
  if (!system.IsDirectory(a.dataFolder) && !system.CreateDirectories(a.dataFolder)) {
    err << Say(msg::kCannotCreateFolder, {a.dataFolder}) << '\n';
    return kExitFailed;
  }
  PosixClock clock;
  const OverdueStore store(files, clock, a.dataFolder);
  OverdueList list;
  std::vector<std::string> entries;
  // Starts as the complete ending, because a list loaded from today's file involves no collector
  // that would set it; ExitFor then gives 0 if the printing succeeds.
  CollectionEnd end = CollectionEnd::EmptyPage;
  if (store.Load(store.TodaysPath(a.glbm, a.hpzl), entries)) {
    list.Append(entries);
    err << Say(msg::kOverdueFromFile, {store.TodaysPath(a.glbm, a.hpzl)}) << '\n';
  } else {
    // The path is added in this branch only, as reading the day's file needs no address.
    a.query.requestUrl += kOverdueListPath;
    a.query.querySuffix = OverdueQuerySuffix(a.glbm, a.hpzl);
    const OverdueOutcome outcome = CollectOverduePlates(a.query, list, store, a.glbm, a.hpzl, ErrorLog(err));
    // A day's file that could not be written is a failed file, as the help says.
    end = outcome.end == CollectionEnd::EmptyPage && !outcome.saved ? CollectionEnd::Failure : outcome.end;
  }
  // Also runs after a failure, so plates collected before the portal stopped, or that could not be
  // saved, still reach the output, with exit status 1.
  for (const std::string& plate : list.Entries()) out << PrintedText(plate) << '\n';
  return ExitFor(end, out);
}

}  // namespace vk::cli
