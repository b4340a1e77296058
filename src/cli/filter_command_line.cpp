#include "cli/filter_command_line.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <ostream>

#include "text/encoding.h"
#include "cli/command_input.h"
#include "cli/command_line.h"
#include "cli/command_output.h"
#include "cli/option_parser.h"
#include "cli/segment_input.h"
#include "filter/segment_filter.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"

namespace vk::cli {

namespace {

constexpr const char* kFilterHelp =
    "用法 / Usage:\n"
    "  velkarin-cli filter [--region 地区] [--include 包含] [--exclude 不包含] [--out 文件] [号段文件]\n"
    "\n"
    "把勾选的投放号段展开为候选号牌（每个号段 100 个），按“包含”和“不包含”的数字规则筛选，\n"
    "与窗口中的“筛选号牌”相同。号段从号段文件读取，没有文件（或文件为 -）时从标准输入读取：\n"
    "每行一个号段，号段文本、一个制表符、投放时间（没有制表符时投放时间为空），UTF-8 或 GBK；\n"
    "全部号段都视为已勾选。\n"
    "Expands every segment into its 100 candidate plates and keeps those that pass the\n"
    "include and exclude digit patterns, as the window's \"筛选号牌\" does. Segments come from\n"
    "SEGMENTS_FILE, or standard input without one (or for -): one per line, the segment text,\n"
    "a tab and the release date (no tab: an empty date), UTF-8 or GBK; all count as ticked.\n"
    "\n"
    "选项 / Options:\n"
    "  --region 地区    地区条目，号牌的省份简称取自其中“-”之后 (默认 \"北京-京A\")\n"
    "                   region entry; the plates' province comes after its \"-\" (default \"北京-京A\")\n"
    "  --include 包含   包含规则，以逗号分隔，空文本表示不限 (默认 \"8,68,69\")\n"
    "                   include patterns, comma-separated; an empty text lets all through (default \"8,68,69\")\n"
    "  --exclude 不包含 不包含规则，以逗号分隔 (默认 \"4,37\")\n"
    "                   exclude patterns, comma-separated (default \"4,37\")\n"
    "  --out 文件       写入号牌文件（GBK，每行一个号牌，以 \\r\\n 结尾），不输出序号列表；\n"
    "                   文件为 - 时号牌文件写到标准输出，符号链接写入其指向的文件\n"
    "                   write a plate file (GBK, one plate per line ended by \\r\\n) instead of the\n"
    "                   numbered rows; - writes it to standard output, a symbolic link its target\n"
    "  --help           显示本说明 / show this text\n"
    "\n"
    "输出 / Output (without --out), UTF-8, one row per line:\n"
    "  序号<TAB>号牌<TAB>投放时间 / rowNumber<TAB>plate<TAB>note\n"
    "\n"
    "退出码 / Exit status: 0 成功 / success, 1 文件无法读写 / a file could not be read or written,\n"
    "  2 命令行有误 / bad command line\n";

void WarnAboutPatternsWithoutDigits(const DigitPatterns& patterns, std::ostream& err) {
  for (const std::string& pattern : PatternsWithoutDigits(patterns)) {
    const std::string shown = GbkToUtf8(pattern);
    err << "警告：规则“" << shown << "”不含数字，不会匹配任何号牌 / warning: pattern \"" << shown
        << "\" holds no digit and matches no plate\n";
  }
}

// --out names a file in a folder that exists: making folders on the way
// would hide a mistyped path.
bool FolderExists(const std::string& file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ec;
  return folder.empty() || std::filesystem::is_directory(folder, ec);
}

}  // namespace

int RunFilterCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  const ParsedOptions parsed =
      ParseOptions(args, {"--region", "--include", "--exclude", "--out"}, {"--help", "-h"});
  if (parsed.error.empty() && parsed.positional.size() > 1) {
    err << "只能给出一个号段文件 / only one segments file may be given\n\n" << kFilterHelp;
    return kExitUsage;
  }
  if (!parsed.error.empty()) {
    err << parsed.error << "\n\n" << kFilterHelp;
    return kExitUsage;
  }
  if (WantsHelp(parsed)) {
    out << kFilterHelp;
    return kExitOk;
  }

  std::string bytes;
  if (!ReadCommandInput(parsed, in, bytes)) {
    err << "无法读取号段文件 / cannot read the segments file: " << CommandInputName(parsed) << "\n";
    return kExitFailed;
  }

  ListModel segments(kSegmentListLayout);
  ListModel plates(kPlateListLayout);
  std::vector<ListRow> segmentRows = SegmentRowsFromText(bytes);
  const auto skipped = std::count_if(segmentRows.begin(), segmentRows.end(), [](const ListRow& row) {
    return !IsExpandableSegment(row.texts[kSegmentTextColumn]);
  });
  if (skipped > 0)
    err << "已跳过 " << skipped << " 行：不是可展开的号段 / skipped " << skipped
        << " lines that are no segment to expand\n";
  segments.AppendRows(std::move(segmentRows));
  const DigitPatterns patterns = ReadDigitPatterns(Utf8ToGbk(OptionValue(parsed, "--include", "8,68,69")),
                                                   Utf8ToGbk(OptionValue(parsed, "--exclude", "4,37")));
  WarnAboutPatternsWithoutDigits(patterns, err);
  const std::string prefix = ProvincePrefix(Utf8ToGbk(OptionValue(parsed, "--region", "北京-京A")));
  if (prefix.empty()) {
    err << "--region 缺少省份简称（如 广东-粤O）/ --region names no province (such as 广东-粤O)\n\n" << kFilterHelp;
    return kExitUsage;
  }
  const std::size_t appended = FilterSegmentList(segments, plates, patterns, [&prefix] { return prefix; });

  if (auto file = parsed.values.find("--out"); file != parsed.values.end()) {
    if (!FolderExists(file->second) ||
        !WriteCommandOutput(file->second, PlateFileText(plates, PlateSelection::All), out)) {
      err << "无法写入 / cannot write: " << file->second << "\n";
      return kExitFailed;
    }
    err << "已写入 " << appended << " 个号牌 / wrote " << appended << " plates: " << file->second << "\n";
    return kExitOk;
  }
  plates.ForEachRow([&out](const ListRow& row) {
    out << GbkToUtf8(row.texts[kRowNumberColumn]) << '\t' << GbkToUtf8(row.texts[kPlateNumberColumn]) << '\t'
        << GbkToUtf8(row.texts[kNoteColumn]) << '\n';
  });
  out.flush();
  return out ? kExitOk : kExitFailed;
}

}  // namespace vk::cli
