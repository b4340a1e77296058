/*
 * Runs the list command, which appends to, prints or empties the saved plate list. RunListCommand
 * parses the arguments and refuses a bad combination before input is read or a store opened, then
 * passes control to AddPlates, ShowPlates or ClearPlates. ShowPlates hands over to ShowTable when
 * --format is given. The store comes from OpenSavedStore, for reading or for writing, and changes
 * are made inside a callback given to WriteSavedStore. Rows and help text go to out, counts and
 * problems to err, and the return value is the exit code.
 */
#include "cli/list_command_line.h"

#include <istream>
#include <optional>
#include <ostream>

#include "cli/check_command_line.h"
#include "cli/command_input.h"
#include "cli/command_line.h"
#include "cli/command_output.h"
#include "cli/log_english.h"
#include "cli/messages.h"
#include "cli/saved_store.h"
#include "cli/score_rules_option.h"
#include "export/table_export.h"
#include "platform/posix/posix_files.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "lists/plate_result.h"
#include "text/encoding.h"
#include "lists/text_file.h"

namespace vk::cli {

namespace {

// The option names here are repeated in RunListCommand's ParseOptions call and the status words in
// StatusNamed, so a change to one needs the other.
constexpr const char* kListHelp =
    "用法 / Usage:\n"
    "  velkarin-cli list add [--data-dir 目录] [号牌文件]\n"
    "  velkarin-cli list show [--data-dir 目录] [--status 状态] [--format csv|xlsx [--out 文件]]\n"
    "  velkarin-cli list clear [--data-dir 目录]\n"
    "\n"
    "保存的号牌列表：窗口下次启动时显示的列表，也是 check --saved 查询的列表。\n"
    "The saved plate list: the list the window shows at its next start, and the one check --saved asks.\n"
    "\n"
    "  add    把号牌追加到列表末尾（规则与“导入号码”相同；没有文件或文件为 - 时读标准输入），\n"
    "         数量写到标准错误 / append plates (the import's rules; standard input without a\n"
    "         file or for -), the counts on standard error\n"
    "  show   按列表顺序输出每一行：序号<TAB>号牌<TAB>备注<TAB>结果（UTF-8）\n"
    "         print every row in list order: n<TAB>plate<TAB>note<TAB>result (UTF-8)\n"
    "         结果 / result: 可用, 占用, 逾期, 失败, 未查\n"
    "  clear  清空列表 / empty the list\n"
    "\n"
    "选项 / Options:\n"
    "  --data-dir 目录   列表所在目录（默认为窗口程序的数据目录）\n"
    "                   the folder of the list (default: the window program's data folder)\n"
    "  --status 状态     只输出该结果的行 / only rows with this result:\n"
    "                   available, taken, overdue, failed, unchecked\n"
    "  --format 格式     以表格输出：csv（UTF-8，带BOM）或 xlsx，列为 序号、号牌、备注、结果\n"
    "                   a table instead: csv (UTF-8 with a BOM) or xlsx, columns 序号, 号牌, 备注, 结果\n"
    "  --out 文件        表格写入的文件；- 为标准输出（仅 csv，也是 csv 的默认）\n"
    "                   the table's file; - for standard output (csv only, and csv's default)\n"
    "\n"
    "窗口程序正在使用列表时 add 和 clear 不做任何修改，退出码为 1。\n"
    "While the window program uses the list, add and clear change nothing and exit with 1.\n"
    "退出码 / Exit status: 0 完成 / done, 1 无法读写 / cannot read or write, 2 命令行有误 / bad command line\n";

// The match is exact and case-sensitive; nullopt means an unknown word, which ShowPlates turns
// into a command-line error.
std::optional<PlateResult> StatusNamed(const std::string& name) {
  const std::pair<const char*, PlateResult> names[] = {{"available", PlateResult::Available},
                                                       {"taken", PlateResult::Taken},
                                                       {"overdue", PlateResult::Overdue},
                                                       {"failed", PlateResult::Failed},
                                                       {"unchecked", PlateResult::Unchecked}};
  for (const auto& [text, result] : names)
    if (name == text) return result;
  return std::nullopt;
}

// Input is read and tested as text before the store is opened, so an unreadable file fails without
// touching the saved list.
int AddPlates(const ParsedOptions& parsed, std::istream& in, std::ostream& err) {
  std::string bytes;
  if (!ReadCommandInput(parsed, in, bytes)) {
    err << Say(msg::kCannotReadPlates, {CommandInputName(parsed)}) << '\n';
    return kExitFailed;
  }
  if (!LooksLikeText(bytes)) {
    err << Say(msg::kPlatesNotText, {CommandInputName(parsed)}) << '\n';
    return kExitFailed;
  }
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Write, err, missing);
  if (!store) return kExitFailed;
  // Row by row from the file into the store: the rows never sit in memory
  // all at once.
  PlateFileImport file;
  // first is the row count before the import and position the next free row. With 10 saved rows
  // and 3 imported ones they end at 10 and 13, reported as 3 added, 13 in the list.
  std::size_t first = 0, position = 0;
  const bool written = WriteSavedStore(*store, err, [&](SqliteWorkStore& into) {
    if (!into.CountRows(SavedList::Plates, first)) return false;
    position = first;
    bool put = true;
    // Once a PutRow fails, put stays false and the && skips both the later writes and position++.
    // The callback then returns false, and no counts are printed.
    file = ImportPlateRows(bytes, [&](ListRow&& row) { put = put && into.PutRow(SavedList::Plates, position++, row); });
    return put;
  });
  if (!written) return kExitFailed;
  SaySkippedLines(file, err);
  err << Say(msg::kAdded, {std::to_string(position - first), std::to_string(position)}) << '\n';
  return kExitOk;
}

// Called with --format present; its value and the output name are checked before the store is
// opened.
int ShowTable(const ParsedOptions& parsed, std::optional<PlateResult> wanted, std::ostream& out, std::ostream& err) {
  const std::string format = OptionValue(parsed, "--format");
  // A missing --out becomes standard output, so the xlsx test below refuses both an absent --out
  // and one that names standard output.
  const std::string name = parsed.values.contains("--out") ? OptionValue(parsed, "--out") : kStandardOutputName;
  if (format != "csv" && format != "xlsx") return RefuseCommandLine(err, "list", Say(msg::kBadFormat));
  if (format == "xlsx" && name == kStandardOutputName) return RefuseCommandLine(err, "list", Say(msg::kXlsxNeedsFile));
  ScoreRules rules;  // the settings' rules, as filter --score scores
  if (const int status = ChooseScoreRules(parsed, err, rules); status != kExitOk) return status;
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Read, err, missing);
  // A null store with missing set is no failure here: the export goes on with a source that yields
  // no rows.
  if (!store && !missing) return kExitFailed;
  // No saved list yet: a table with its header alone.
  const ExportRowSource rows =
      store ? SavedExportRows(*store, wanted, rules) : [](const ExportRowVisit&) { return true; };
  TableExport result;
  if (name == kStandardOutputName) {
    // Returning the stream's state after each piece tells WriteCsvTable when a write to out has
    // failed.
    result = WriteCsvTable(rows, [&out](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      return static_cast<bool>(out);
    });
    out.flush();
  } else {
    PosixFiles files;
    result = WriteTableFile(rows, format == "csv" ? TableFormat::Csv : TableFormat::Xlsx, files, name);
  }
  if (!result.written) {
    // The problem text is GBK and must become UTF-8 like the rest of the line. Only the Chinese
    // half of this message has a blank for it.
    err << Say(msg::kCannotExportTable, {name, GbkToUtf8(result.problem)}) << '\n';
    return kExitFailed;
  }
  err << Say(msg::kWroteTable, {std::to_string(result.rows), name}) << '\n';
  return kExitOk;
}

int ShowPlates(const ParsedOptions& parsed, std::ostream& out, std::ostream& err) {
  std::optional<PlateResult> wanted;
  // Presence of the option is tested, not its value: an empty value, as in --status=, reaches
  // StatusNamed and is refused instead of meaning no filter.
  if (const std::string status = OptionValue(parsed, "--status"); parsed.values.contains("--status")) {
    wanted = StatusNamed(status);
    if (!wanted) return RefuseCommandLine(err, "list", Say(msg::kBadStatus));
  }
  if (parsed.values.contains("--format")) return ShowTable(parsed, wanted, out, err);
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Read, err, missing);
  // A list that was never saved prints nothing and succeeds; any other failure to open is an
  // error.
  if (!store) return missing ? kExitOk : kExitFailed;
  std::size_t number = 0;
  const bool read = store->ReadRows(SavedList::Plates, 4096, [&](const std::vector<ListRow>& batch) {
    for (const ListRow& row : batch) {
      const PlateResult result = PlateResultOf(row);
      // Counted before the filter, so the printed number is the row's place in the whole list. If
      // rows 1 and 3 of three are available, --status available prints 1 and 3.
      ++number;
      if (wanted && result != *wanted) continue;
      out << CheckResultLine(std::to_string(number), row.texts[kPlateNumberColumn], row.texts[kNoteColumn],
                             ResultText(result));
    }
  });
  // Flushed before out is tested, so that an error in writing the buffered rows still changes the
  // exit code.
  out.flush();
  if (read) return out ? kExitOk : kExitFailed;
  err << WithEnglish(store->LastFaultText()) << '\n';
  return kExitFailed;
}

int ClearPlates(const ParsedOptions& parsed, std::ostream& err) {
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Write, err, missing);
  if (!store) return kExitFailed;
  // Positions start at 0, as AddPlates numbers them, so removing from 0 onward empties the list.
  if (!WriteSavedStore(*store, err, [](SqliteWorkStore& into) { return into.RemoveRowsFrom(SavedList::Plates, 0); }))
    return kExitFailed;
  err << Say(msg::kCleared) << '\n';
  return kExitOk;
}

}  // namespace

int RunListCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string action = args.empty() ? std::string() : args.front();
  // The first argument is taken off before ParseOptions runs, so help given in place of an action
  // has to be caught here.
  if (action == "--help" || action == "-h") {
    out << kListHelp;
    return kExitOk;
  }
  const ParsedOptions parsed =
      ParseOptions(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()),
                   {"--data-dir", "--status", "--format", "--out"}, {"--help", "-h"});
  // Help wins over a parse error only if it came first: ParseOptions stops at the first error, so
  // a --help after an unknown option is not seen.
  if (WantsHelp(parsed)) {
    out << kListHelp;
    return kExitOk;
  }
  // Each check below runs only while problem is empty, so the first fault found is the one
  // reported.
  std::string problem = parsed.error;
  if (problem.empty() && action != "add" && action != "show" && action != "clear")
    problem = Say(msg::kListAction);
  // add takes at most one file, show and clear none. For "add a.txt b.txt" the message names
  // b.txt, the last one.
  if (problem.empty() && parsed.positional.size() > (action == "add" ? 1u : 0u))
    problem = Say(msg::kUnexpectedArgument, {parsed.positional.back()});
  if (problem.empty() && action != "show" && parsed.values.contains("--status"))
    problem = Say(msg::kStatusShowOnly);
  for (const char* option : {"--format", "--out"})
    if (problem.empty() && action != "show" && parsed.values.contains(option))
      problem = Say(msg::kShowOnly, {option});
  if (problem.empty() && parsed.values.contains("--out") && !parsed.values.contains("--format"))
    problem = Say(msg::kOutNeedsFormat);
  if (!problem.empty()) return RefuseCommandLine(err, "list", problem);
  if (action == "add") return AddPlates(parsed, in, err);
  if (action == "show") return ShowPlates(parsed, out, err);
  // The action check above leaves only clear at this point; a new action needs its own branch
  // before this line.
  return ClearPlates(parsed, err);
}

}  // namespace vk::cli
