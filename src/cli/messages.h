#pragma once
// Every message velkarin-cli writes of its own, in one table: Chinese first,
// then the same thing in English, as its help is ("中文 / English"). A new
// message is a new entry here, written in both languages.
//
// "{}" marks where the arguments go, in the order given, in each half; a half
// may leave an argument out when the other half already shows it.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vk::cli {

struct Message {
  const char* chinese;
  const char* english;
};

// text with each "{}" replaced by the next of args (none left: by nothing).
std::string FillBlanks(std::string_view text, const std::vector<std::string>& args);

// The message with its arguments (UTF-8), "中文 / English", without a line end.
std::string Say(const Message& message, std::initializer_list<std::string> args = {});

// A wrong command line: one line, "velkarin-cli COMMAND：problem；详见 --help /
// see --help" (command empty: the program's own command line).
std::string UsageLine(const std::string& command, const std::string& problem);

namespace msg {

// The command line itself.
inline constexpr Message kNoCommand{"缺少命令", "no command given"};
inline constexpr Message kUnknownCommand{"未知命令：{}", "unknown command: {}"};
inline constexpr Message kUnknownOption{"未知选项：{}", "unknown option: {}"};
inline constexpr Message kOptionNeedsValue{"选项缺少值：{}", "option needs a value: {}"};
inline constexpr Message kUnexpectedArgument{"多余的参数：{}", "unexpected argument: {}"};
inline constexpr Message kMissingOption{"缺少选项 {}", "missing option {}"};

// filter
inline constexpr Message kOneSegmentsFile{"只能给出一个号段文件", "only one segments file may be given"};
inline constexpr Message kNotAShape{"--shape：号型“{}”无法识别", "--shape: \"{}\" is no shape"};
inline constexpr Message kNoProvince{"--region 缺少省份简称（如 广东-粤O）", "--region names no province (such as 广东-粤O)"};
inline constexpr Message kCannotReadSegments{"无法读取号段文件：{}", "cannot read the segments file: {}"};
inline constexpr Message kSegmentsNotText{"号段文件不是文本文件：{}", "the segments file is not text: {}"};
inline constexpr Message kSkippedNoSegment{"已跳过 {} 行：不是可展开的号段", "skipped {} lines that are no segment to expand"};
inline constexpr Message kPatternWithoutDigit{"警告：规则“{}”不含数字，不会匹配任何号牌",
                                              "warning: pattern \"{}\" holds no digit and matches no plate"};
inline constexpr Message kWrotePlates{"已写入 {} 个号牌：{}", "wrote {} plates: {}"};
inline constexpr Message kCannotWrite{"无法写入：{}", "cannot write: {}"};

// segments, overdue
inline constexpr Message kPortalScheme{"--portal 须以 http:// 或 https:// 开头", "--portal must start with http:// or https://"};
inline constexpr Message kCannotReadCookies{"无法读取 Cookie 文件：{}", "cannot read the cookie file: {}"};
inline constexpr Message kCannotCreateFolder{"无法创建目录：{}", "cannot create the folder: {}"};
inline constexpr Message kOverdueFromFile{"初始化完毕！ ({})", "today's overdue plates read from {}"};

// check
inline constexpr Message kOnePlatesFile{"只能给出一个号牌文件", "only one plates file may be given"};
inline constexpr Message kSavedTakesNoFile{"--saved 查询保存的列表，不能再给号牌文件",
                                           "--saved checks the saved list: no plates file"};
inline constexpr Message kSavedOnly{"--restart 和 --data-dir 只用于 --saved", "--restart and --data-dir go with --saved only"};
inline constexpr Message kServiceNotUrl{"--service 必须是 http:// 或 https:// 开头的完整网址",
                                        "--service must be an absolute http(s) URL"};
inline constexpr Message kSameOutputFile{"{} 和 {} 是同一个文件，不能都写进去",
                                         "{} and {} name one file: both cannot be written into it"};
inline constexpr Message kBadLine{"--line 必须是不小于 1 的整数", "--line must be a whole number from 1"};
inline constexpr Message kNoToken{
    "没有访问令牌：请用 --token-file 文件 或环境变量 VELKARIN_QUERY_TOKEN 给出（凭据存储中也没有），未开始查询",
    "no access token: give one with --token-file FILE or the variable VELKARIN_QUERY_TOKEN (none in the "
    "credential store either); nothing was asked"};
inline constexpr Message kCannotReadTokenFile{"无法读取令牌文件：{}", "cannot read the token file: {}"};
inline constexpr Message kTokenFileTooLarge{"令牌文件太大，不像是访问令牌：{}", "the token file is too large to be a token: {}"};
inline constexpr Message kTokenFileReadable{"警告：令牌文件可被同组或其他用户读取，建议 chmod 600：{}",
                                            "warning: the token file is readable by group or others; chmod 600 it: {}"};
inline constexpr Message kCannotReadOverdue{"无法读取逾期号牌文件：{}", "cannot read the overdue file: {}"};
inline constexpr Message kCannotReadPlates{"无法读取号牌文件：{}", "cannot read the plates file: {}"};
inline constexpr Message kPlatesNotText{"号牌文件不是文本文件：{}", "the plates file is not text: {}"};
inline constexpr Message kServiceSilent{"查询服务没有应答（{}）：{}", "the query service did not answer ({}): {}"};
inline constexpr Message kStoppedOnService{
    "查询服务的回答表明其地址、账号或访问令牌可能有误，查询已停止（--keep-going 可继续查询）",
    "the query service's answers suggest a wrong address, account or token: stopped (--keep-going runs on)"};
inline constexpr Message kSavedNotWrittenInFull{"保存的列表没能全部写入", "the saved list could not be written in full"};

// Why the query service did not answer (kServiceSilent's first argument).
inline constexpr Message kRefused{"连接被拒绝", "connection refused"};
inline constexpr Message kTimedOut{"超时", "timed out"};
inline constexpr Message kHostNotFound{"找不到主机", "host not found"};
inline constexpr Message kNoAnswer{"连接失败或回答不完整", "no connection or no whole answer"};

// list and the saved list
inline constexpr Message kListAction{"list 之后应为 add、show 或 clear", "list takes add, show or clear"};
inline constexpr Message kStatusShowOnly{"--status 只用于 show", "--status goes with show only"};
inline constexpr Message kBadStatus{"--status 必须是 available、taken、overdue、failed 或 unchecked",
                                    "--status must be one of available, taken, overdue, failed, unchecked"};
inline constexpr Message kAdded{"已添加 {} 个号牌，列表共 {} 个", "added {} plates, {} in the list"};
inline constexpr Message kCleared{"保存的号牌列表已清空", "the saved plate list is empty now"};
inline constexpr Message kShowOnly{"{} 只用于 show", "{} goes with show only"};
inline constexpr Message kOutNeedsFormat{"--out 需要 --format", "--out goes with --format"};
inline constexpr Message kBadFormat{"--format 必须是 csv 或 xlsx", "--format must be csv or xlsx"};
inline constexpr Message kXlsxNeedsFile{"xlsx 需要 --out 文件（不能写到标准输出）", "xlsx needs --out FILE (not standard output)"};
inline constexpr Message kCannotExportTable{"无法导出表格到 {}：{}", "cannot export the table to {}"};
inline constexpr Message kWroteTable{"已导出 {} 行到 {}", "wrote {} rows to {}"};

}  // namespace msg

}  // namespace vk::cli
