/*
 * Picks the command from the first argument and hands the remaining ones to that command's
 * function, whose return value becomes the exit status. Help and version are answered here on out;
 * a missing or unknown command goes through RefuseCommandLine, which the other commands use for
 * their own faults too, so refusals look alike and share one exit status.
 */
#include "cli/command_line.h"

#include <ostream>

#include "app/app.h"
#include "cli/collect_command_line.h"
#include "cli/check_command_line.h"
#include "cli/filter_command_line.h"
#include "cli/list_command_line.h"
#include "cli/messages.h"

namespace vk::cli {

namespace {

constexpr const char* kHelp =
    "velkarin-cli —— Velkarin查号软件的命令行版本\n"
    "velkarin-cli: the command-line front end of Velkarin查号软件\n"
    "\n"
    "用法 / Usage:\n"
    "  velkarin-cli filter [--region 地区] [--include 包含] [--exclude 不包含] [--shape 号型] [--out 文件]\n"
    "                      [--score] [--order list|score] [--rules 文件] [号段文件]\n"
    "  velkarin-cli segments --portal 网址 --glbm 代码 --hpzl 代码 --start 日期 --end 日期\n"
    "                        [--cookie-file 文件] [--ca-file 文件]\n"
    "  velkarin-cli overdue --portal 网址 --glbm 代码 --hpzl 代码 [--cookie-file 文件] [--ca-file 文件]\n"
    "                       [--data-dir 目录]\n"
    "  velkarin-cli check --service 网址 --account 账号 [--line N] [--overdue 文件]\n"
    "                     [--available-out 文件] [--failed-out 文件] [--token-file 文件] [--keep-going]\n"
    "                     [--drop-retries N] [--order list|score] [--stop-after N] [--rules 文件]\n"
    "                     [号牌文件 | --saved [--restart | --failed] [--data-dir 目录]]\n"
    "  velkarin-cli list add [--data-dir 目录] [号牌文件]\n"
    "  velkarin-cli list show [--data-dir 目录] [--status 状态] [--format csv|xlsx [--out 文件]]\n"
    "  velkarin-cli list clear [--data-dir 目录]\n"
    "  velkarin-cli 命令 --help     每个命令的选项和说明 / each command's options, explained\n"
    "  velkarin-cli --help         本说明 / this text\n"
    "  velkarin-cli --version      版本 / the version\n"
    "\n"
    "命令 / Commands:\n"
    "  filter   把号段展开为候选号牌并按数字规则和号型筛选\n"
    "           expand released segments into candidate plates and filter them by digit patterns and shapes\n"
    "  segments 从已登录的地区门户采集投放号段 / collect released segments from a signed-in regional portal\n"
    "  overdue  取得今天的逾期号牌 / load today's overdue plates (from the day's file or the portal)\n"
    "  check    逐个查询号牌是否可用 / check every plate's availability against the query service\n"
    "  list     保存的号牌列表（窗口下次启动时显示）/ the saved plate list (the window's at its next start)\n"
    "\n"
    "各命令的选项详见 velkarin-cli 命令 --help / for a command's options see velkarin-cli COMMAND --help\n"
    "退出码 / Exit status: 0 成功 / success, 1 失败（见标准错误）/ failed (see standard error),\n"
    "  2 命令行有误 / bad command line\n";

// Recognises the general help, including the bare word "help". It is asked about the first
// argument only; a --help after a command name is left to that command.
bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

}  // namespace

// Returns the status as well as printing, so that a caller can refuse and leave in one return
// statement. An empty command means the fault belongs to no particular command.
int RefuseCommandLine(std::ostream& err, const std::string& command, const std::string& problem) {
  err << UsageLine(command, problem) << '\n';
  return kExitUsage;
}

int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                   SecretStorePort* store) {
  // Must come before args.front() below, which is undefined for an empty vector.
  if (args.empty()) return RefuseCommandLine(err, {}, Say(msg::kNoCommand));
  const std::string& command = args.front();
  // The command's name is left out, since the commands treat arguments that are not options as
  // positional: for "filter a.txt" the rest is just "a.txt".
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (IsHelp(command)) {
    out << kHelp;
    return kExitOk;
  }
  if (command == "--version") {
    out << "velkarin-cli " << kProgramVersion << '\n';
    return kExitOk;
  }
  // Each command gets only the streams it uses: segments and overdue read no standard input, and
  // check alone receives the store, which may be null.
  if (command == "filter") return RunFilterCommand(rest, in, out, err);
  if (command == "segments") return RunSegmentsCommand(rest, out, err);
  if (command == "overdue") return RunOverdueCommand(rest, out, err);
  if (command == "check") return RunCheckCommand(rest, in, out, err, store);
  if (command == "list") return RunListCommand(rest, in, out, err);
  // A leading dash decides the wording alone: "--foo" is reported as an unknown option, "foo" as
  // an unknown command, and both end with kExitUsage.
  const bool option = command.starts_with("-");
  return RefuseCommandLine(err, {}, Say(option ? msg::kUnknownOption : msg::kUnknownCommand, {command}));
}

}  // namespace vk::cli
