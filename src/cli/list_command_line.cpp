#include "cli/list_command_line.h"

#include <istream>
#include <optional>
#include <ostream>

#include "cli/check_command_line.h"
#include "cli/command_input.h"
#include "cli/command_line.h"
#include "cli/command_output.h"
#include "cli/saved_store.h"
#include "export/table_export.h"
#include "platform/posix/posix_files.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "lists/plate_result.h"
#include "text/encoding.h"

namespace vk::cli {

namespace {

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

int SayWriteFailed(SqliteWorkStore& store, std::ostream& err) {
  store.CancelWrite();
  err << "无法写入保存的列表 / cannot write the saved list: " << store.Path() << " (" << store.LastError() << ")\n";
  return kExitFailed;
}

int AddPlates(const ParsedOptions& parsed, std::istream& in, std::ostream& err) {
  std::string bytes;
  if (!ReadCommandInput(parsed, in, bytes)) {
    err << "无法读取号牌文件 / cannot read the plates file: " << CommandInputName(parsed) << "\n";
    return kExitFailed;
  }
  const PlateFileImport file = ImportedPlateRows(bytes);
  if (!file.isText) {
    err << "号牌文件不是文本文件 / the plates file is not text: " << CommandInputName(parsed) << "\n";
    return kExitFailed;
  }
  SaySkippedLines(file, err);
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Write, err, missing);
  if (!store) return kExitFailed;
  if (!store->BeginWrite()) return SayWriteFailed(*store, err);
  const std::size_t first = store->CountRows(SavedList::Plates);
  std::size_t position = first;
  for (const ListRow& row : file.rows)
    if (!store->PutRow(SavedList::Plates, position++, row)) return SayWriteFailed(*store, err);
  if (!store->CommitWrite()) return SayWriteFailed(*store, err);
  err << "已添加 " << file.rows.size() << " 个号牌，列表共 " << position << " 个 / added " << file.rows.size()
      << " plates, " << position << " in the list\n";
  return kExitOk;
}

int ShowTable(const ParsedOptions& parsed, std::optional<PlateResult> wanted, std::ostream& out, std::ostream& err) {
  const std::string format = OptionValue(parsed, "--format");
  const std::string name = parsed.values.contains("--out") ? OptionValue(parsed, "--out") : kStandardOutputName;
  std::string problem;
  if (format != "csv" && format != "xlsx") problem = "--format 必须是 csv 或 xlsx / --format must be csv or xlsx";
  else if (format == "xlsx" && name == kStandardOutputName)
    problem = "xlsx 需要 --out 文件（不能写到标准输出）/ xlsx needs --out FILE (not standard output)";
  if (!problem.empty()) {
    err << problem << "\n\n" << kListHelp;
    return kExitUsage;
  }
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Read, err, missing);
  if (!store && !missing) return kExitFailed;
  // No saved list yet: a table with its header alone.
  const ExportRowSource rows = store ? SavedExportRows(*store, wanted) : [](const ExportRowVisit&) { return true; };
  TableExport result;
  if (name == kStandardOutputName) {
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
    err << "无法导出表格 / cannot export the table: " << GbkToUtf8(result.problem) << " (" << name << ")\n";
    return kExitFailed;
  }
  err << "已导出 " << result.rows << " 行到 " << name << " / wrote " << result.rows << " rows to " << name << "\n";
  return kExitOk;
}

int ShowPlates(const ParsedOptions& parsed, std::ostream& out, std::ostream& err) {
  std::optional<PlateResult> wanted;
  if (const std::string status = OptionValue(parsed, "--status"); parsed.values.contains("--status")) {
    wanted = StatusNamed(status);
    if (!wanted) {
      err << "--status 必须是 available、taken、overdue、failed 或 unchecked / --status must be one of "
             "available, taken, overdue, failed, unchecked\n\n"
          << kListHelp;
      return kExitUsage;
    }
  }
  if (parsed.values.contains("--format")) return ShowTable(parsed, wanted, out, err);
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Read, err, missing);
  if (!store) return missing ? kExitOk : kExitFailed;
  std::size_t number = 0;
  const bool read = store->ReadRows(SavedList::Plates, 4096, [&](const std::vector<ListRow>& batch) {
    for (const ListRow& row : batch) {
      const PlateResult result = PlateResultOf(row);
      ++number;
      if (wanted && result != *wanted) continue;
      out << CheckResultLine(std::to_string(number), row.texts[kPlateNumberColumn], row.texts[kNoteColumn],
                             ResultText(result));
    }
  });
  out.flush();
  if (read) return out ? kExitOk : kExitFailed;
  err << "无法读取保存的列表 / cannot read the saved list: " << store->Path() << " (" << store->LastError() << ")\n";
  return kExitFailed;
}

int ClearPlates(const ParsedOptions& parsed, std::ostream& err) {
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Write, err, missing);
  if (!store) return kExitFailed;
  if (!store->BeginWrite() || !store->RemoveRowsFrom(SavedList::Plates, 0) || !store->CommitWrite())
    return SayWriteFailed(*store, err);
  err << "保存的号牌列表已清空 / the saved plate list is empty now\n";
  return kExitOk;
}

}  // namespace

int RunListCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string action = args.empty() ? std::string() : args.front();
  if (action == "--help" || action == "-h") {
    out << kListHelp;
    return kExitOk;
  }
  const ParsedOptions parsed =
      ParseOptions(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()),
                   {"--data-dir", "--status", "--format", "--out"}, {"--help", "-h"});
  if (WantsHelp(parsed)) {
    out << kListHelp;
    return kExitOk;
  }
  std::string problem = parsed.error;
  if (problem.empty() && action != "add" && action != "show" && action != "clear")
    problem = "list 之后应为 add、show 或 clear / list takes add, show or clear";
  if (problem.empty() && parsed.positional.size() > (action == "add" ? 1u : 0u))
    problem = "多余的参数 / unexpected argument: " + parsed.positional.back();
  for (const char* option : {"--status", "--format", "--out"})
    if (problem.empty() && action != "show" && parsed.values.contains(option))
      problem = std::string(option) + " 只用于 show / " + option + " goes with show only";
  if (problem.empty() && parsed.values.contains("--out") && !parsed.values.contains("--format"))
    problem = "--out 需要 --format / --out goes with --format";
  if (!problem.empty()) {
    err << problem << "\n\n" << kListHelp;
    return kExitUsage;
  }
  if (action == "add") return AddPlates(parsed, in, err);
  if (action == "show") return ShowPlates(parsed, out, err);
  return ClearPlates(parsed, err);
}

}  // namespace vk::cli
