/*
 * Expands released segments into candidate plates, filters them and prints numbered rows or writes
 * a plate file. The command runs in a fixed order: options, shapes, region and score rules are
 * checked first, then the input is read and parsed, and then the filter fills the plate list,
 * which may be sorted by score before output. Faults of the command line give kExitUsage, and
 * unreadable input or failed output gives kExitFailed. Warnings and counts go to err, so out holds
 * results alone.
 */
#include "cli/filter_command_line.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <ostream>

#include "text/encoding.h"
#include "cli/command_input.h"
#include "cli/command_line.h"
#include "cli/command_output.h"
#include "cli/messages.h"
#include "cli/option_parser.h"
#include "cli/printed_text.h"
#include "cli/score_rules_option.h"
#include "cli/segment_input.h"
#include "filter/number_shapes.h"
#include "filter/segment_filter.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "lists/plate_sort.h"
#include "lists/text_file.h"

namespace vk::cli {

namespace {

constexpr const char* kFilterHelp =
    "用法 / Usage:\n"
    "  velkarin-cli filter [--region 地区] [--include 包含] [--exclude 不包含] [--shape 号型] [--out 文件]\n"
    "                      [--score] [--order list|score] [--rules 文件] [号段文件]\n"
    "\n"
    "把勾选的投放号段展开为候选号牌（每个号段 100 个），按“包含”和“不包含”的数字规则及“号型”\n"
    "筛选，与窗口中的“筛选号牌”相同。号段从号段文件读取，没有文件（或文件为 -）时从标准输入读取：\n"
    "每行一个号段，号段文本、一个制表符、投放时间（没有制表符时投放时间为空），UTF-8 或 GBK；\n"
    "全部号段都视为已勾选。\n"
    "Expands every segment into its 100 candidate plates and keeps those that pass the\n"
    "include and exclude digit patterns and fit one of the shapes (if any), as the window's\n"
    "\"筛选号牌\" does. Segments come from SEGMENTS_FILE, or standard input without one (or\n"
    "for -): one per line, the segment text, a tab and the release date (no tab: an empty\n"
    "date), UTF-8 or GBK; all count as ticked.\n"
    "\n"
    "选项 / Options:\n"
    "  --region 地区    地区条目，号牌的省份简称取自其中“-”之后 (默认 \"北京-京A\")\n"
    "                   region entry; the plates' province comes after its \"-\" (default \"北京-京A\")\n"
    "  --include 包含   包含规则，以逗号分隔，空文本表示不限 (默认 \"8,68,69\")\n"
    "                   include patterns, comma-separated; an empty text lets all through (default \"8,68,69\")\n"
    "  --exclude 不包含 不包含规则，以逗号分隔 (默认 \"4,37\")\n"
    "                   exclude patterns, comma-separated (default \"4,37\")\n"
    "  --shape 号型     号型，以逗号分隔，号牌的数字还须符合其中之一 (默认为空，不限)：\n"
    "                   AABB、ABAB、AAA 等 2 到 10 个字母或数字（相同字母为相同数字，不同字母为\n"
    "                   不同数字），^ 开头、$ 结尾表示从第一位起、到最后一位止，如 ^A0、88$；\n"
    "                   +3 到 +10 为顺子（如 123），-3 到 -10 为倒顺（如 321）\n"
    "                   shapes, comma-separated; a plate's digits must also fit one of them (default\n"
    "                   empty: any). A word of 2 to 10 letters and digits (equal letters are equal\n"
    "                   digits, different letters different digits), ^ anchors it at the first digit,\n"
    "                   $ at the last, e.g. AABB, ^A0, 88$; +N / -N (N 3 to 10) a run up / down\n"
    "  --out 文件       写入号牌文件（GBK，每行一个号牌，以 \\r\\n 结尾），不输出序号列表；\n"
    "                   文件为 - 时号牌文件写到标准输出，符号链接写入其指向的文件\n"
    "                   write a plate file (GBK, one plate per line ended by \\r\\n) instead of the\n"
    "                   numbered rows; - writes it to standard output, a symbolic link its target\n"
    "  --score          每行加上第四列：号牌的评分 / add the plate's score as a fourth field\n"
    "  --order 顺序     list 按列表顺序（默认）；score 按评分从高到低（同分按列表顺序），序号随之重排\n"
    "                   list: list order (default); score: highest score first (ties in list\n"
    "                   order), numbered in that order\n"
    "  --rules 文件     评分规则文件（每行一条：号型 分数 / 喜欢 数字 分数 / 不喜欢 数字 分数），\n"
    "                   没有时用设置文件中的评分规则\n"
    "                   the score rules (a line each: SHAPE POINTS / 喜欢 DIGITS POINTS /\n"
    "                   不喜欢 DIGITS POINTS); without it, the settings file's rules\n"
    "  --help           显示本说明 / show this text\n"
    "\n"
    "输出 / Output (without --out), UTF-8, one row per line:\n"
    "  序号<TAB>号牌<TAB>投放时间 / rowNumber<TAB>plate<TAB>note\n"
    "  序号<TAB>号牌<TAB>投放时间<TAB>评分 / rowNumber<TAB>plate<TAB>note<TAB>score (--score)\n"
    "\n"
    "退出码 / Exit status: 0 成功 / success, 1 文件无法读写或不是文本 / a file could not be read or\n"
    "  written, or is not text,\n"
    "  2 命令行有误（含无法识别的号型）/ bad command line (a shape that is not understood included)\n";

// Warns without refusing: the patterns are not changed here and the filter still runs with them.
// The pattern is GBK at this point and is turned back to UTF-8 for the message.
void WarnAboutPatternsWithoutDigits(const DigitPatterns& patterns, std::ostream& err) {
  for (const std::string& pattern : PatternsWithoutDigits(patterns)) {
    err << Say(msg::kPatternWithoutDigit, {GbkToUtf8(pattern)}) << '\n';
  }
}

// --out names a file in a folder that exists: making folders on the way
// would hide a mistyped path.
bool FolderExists(const std::string& file) {
  // A bare name such as "plates.txt" has an empty parent path and means the current folder, so it
  // passes; "-" passes in the same way. With the error code overload, a folder that cannot be
  // examined gives false and no exception.
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ec;
  return folder.empty() || std::filesystem::is_directory(folder, ec);
}

}  // namespace

int RunFilterCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  const ParsedOptions parsed =
      ParseOptions(args, {"--region", "--include", "--exclude", "--shape", "--out", "--order", "--rules"},
                   {"--help", "-h", "--score"});
  if (!parsed.error.empty()) return RefuseCommandLine(err, "filter", parsed.error);
  if (parsed.positional.size() > 1) return RefuseCommandLine(err, "filter", Say(msg::kOneSegmentsFile));
  // Asked before the shapes, region and order are checked, so help is still shown beside a wrong
  // value of one of those options.
  if (WantsHelp(parsed)) {
    out << kFilterHelp;
    return kExitOk;
  }

  // Read this early so that a shape that is not understood stops the command before it waits for
  // standard input. The accepted shapes are moved into the patterns further down.
  ShapeList shapes = ReadShapeList(Utf8ToGbk(OptionValue(parsed, "--shape", "")));
  if (!shapes.refusedToken.empty())
    return RefuseCommandLine(err, "filter", Say(msg::kNotAShape, {GbkToUtf8(shapes.refusedToken)}));

  // The whole command line is looked at before anything is read.
  const std::string prefix = ProvincePrefix(Utf8ToGbk(OptionValue(parsed, "--region", "北京-京A")));
  if (prefix.empty()) return RefuseCommandLine(err, "filter", Say(msg::kNoProvince));

  // Showing scores and ordering by them are separate choices: --order score without --score sorts
  // the plates but adds no fourth field.
  const bool scored = parsed.flags.contains("--score");
  bool scoreOrder = false;
  if (!ReadOrderOption(parsed, scoreOrder))
    return RefuseCommandLine(err, "filter", "--order 只能是 list 或 score / --order is list or score");
  ScoreRules rules;
  // A plain filter run skips this, so it does not depend on any score rules. Naming --rules is
  // enough to enter it, even when no score is shown or sorted by; a status other than kExitOk then
  // ends the command.
  if (scored || scoreOrder || parsed.values.contains("--rules"))
    if (const int status = ChooseScoreRules(parsed, err, rules); status != kExitOk) return status;
  // Holds rules by reference, so rules must stay alive and unchanged for as long as the scorer is
  // used, which includes the sort and the printing below.
  const PlateScorer scorer = [&rules](std::string_view plate) { return PlateScore(plate, rules); };

  std::string bytes;
  if (!ReadCommandInput(parsed, in, bytes)) {
    err << Say(msg::kCannotReadSegments, {CommandInputName(parsed)}) << '\n';
    return kExitFailed;
  }
  // As check and list add refuse a plates file that is not text: its "lines"
  // would only be counted as skipped.
  if (!LooksLikeText(bytes)) {
    err << Say(msg::kSegmentsNotText, {CommandInputName(parsed)}) << '\n';
    return kExitFailed;
  }

  ListModel segments(kSegmentListLayout);
  ListModel plates(kPlateListLayout);
  SegmentInput input = SegmentRowsFromText(bytes);
  // A reference into input, not a copy; input has to outlive its use, and the rows are gone from
  // it after the move below.
  std::vector<ListRow>& segmentRows = input.rows;
  if (input.badLines > 0)
    err << "已跳过 " << input.badLines << " " << GbkToUtf8(BadLinesText()) << "\n";
  // Counted before the rows are moved away. The count serves the message alone: these rows are not
  // removed here and go into the segment list with the others.
  const auto skipped = std::count_if(segmentRows.begin(), segmentRows.end(), [](const ListRow& row) {
    return !IsExpandableSegment(row.texts[kSegmentTextColumn]);
  });
  if (skipped > 0)
    err << Say(msg::kSkippedNoSegment, {std::to_string(skipped)}) << '\n';
  segments.AppendRows(std::move(segmentRows));
  // The default patterns apply when an option is absent. An --include given as an empty text
  // replaces "8,68,69" and sets no include limit.
  DigitPatterns patterns = ReadDigitPatterns(Utf8ToGbk(OptionValue(parsed, "--include", "8,68,69")),
                                             Utf8ToGbk(OptionValue(parsed, "--exclude", "4,37")));
  patterns.shapes = std::move(shapes.shapes);
  WarnAboutPatternsWithoutDigits(patterns, err);
  // The filter asks for the province through a function; here it returns the prefix checked above.
  // The returned number of appended plates is used in the closing message of --out.
  const std::size_t appended = FilterSegmentList(segments, plates, patterns, [&prefix] { return prefix; });
  // Sorting comes after filtering and ahead of both kinds of output, so a plate file written with
  // --out follows the score order too.
  if (scoreOrder) SortPlatesByScore(plates, scorer);

  // This branch replaces the numbered rows altogether. The plate file's text is built without the
  // scorer, so --score adds nothing to it.
  if (auto file = parsed.values.find("--out"); file != parsed.values.end()) {
    // The folder test comes first and short-circuits, so nothing is written when the folder does
    // not exist.
    if (!FolderExists(file->second) ||
        !WriteCommandOutput(file->second, PlateFileText(plates, PlateSelection::All), out)) {
      err << Say(msg::kCannotWrite, {file->second}) << '\n';
      return kExitFailed;
    }
    // Reported on err because with --out - the plates themselves are on standard output.
    err << Say(msg::kWrotePlates, {std::to_string(appended), file->second}) << '\n';
    return kExitOk;
  }
  plates.ForEachRow([&out, scored, &scorer](const ListRow& row) {
    out << PrintedText(row.texts[kRowNumberColumn]) << '\t' << PrintedText(row.texts[kPlateNumberColumn]) << '\t'
        << PrintedText(row.texts[kNoteColumn]);
    // The score is computed from the plate's text for each row as it is printed, using the same
    // scorer as the sort, so the shown values agree with the order.
    if (scored) out << '\t' << scorer(row.texts[kPlateNumberColumn]);
    out << '\n';
  });
  // Flushed before the test so that a write error still held back by the buffer gives kExitFailed.
  // An empty result is no failure: it prints no rows and ends with kExitOk.
  out.flush();
  return out ? kExitOk : kExitFailed;
}

}  // namespace vk::cli
