/*
 * Turns the command line into one action and carries out those that need no window.
 * ParseProgramOptions reads all the arguments before it decides, so their order does not change
 * the action. AnswerOnTerminal then writes to the stream that suits the action and returns the
 * exit code.
 */
#include "app/program_options.h"

#include <ostream>

#include "app/app.h"

namespace vk {

namespace {

// The help text below names this number too, so the two must change together.
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "用法 / Usage: velkarin [选项 / OPTIONS]\n"
    "\n"
    "Velkarin查号软件：在程序自带的浏览器中登录本地区的交通管理门户，采集投放号段和\n"
    "逾期号牌，按数字规则筛选候选号牌，再逐个查询是否可用。\n"
    "Sign in to your region's traffic-management portal in the program's own browser, collect\n"
    "the released segments and the overdue plates, filter candidate plates by digit patterns,\n"
    "then check each one's availability.\n"
    "\n"
    "选项 / Options:\n"
    "  --demo       演示模式：门户、查询服务、信息服务器和更新源都由本机的替身\n"
    "               （velkarin-services）提供；设置、浏览器资料和数据都放在临时文件夹中，\n"
    "               程序结束时删除，不会碰到您自己的设置和数据\n"
    "               the demo: every outside service is a local stand-in (velkarin-services);\n"
    "               settings, browser profile and data live in a temporary folder removed at\n"
    "               the end, so your own are never touched\n"
    "  -h, --help   显示本说明后退出 / show this text and exit\n"
    "  --version    显示版本后退出 / show the version and exit\n"
    "\n"
    "退出码 / Exit status: 0 正常结束 / ended normally, 2 命令行有误 / bad command line\n"
    "没有窗口的命令行版本 / the command line without a window: velkarin-cli --help\n";

}  // namespace

// Examples: "--version --foo" gives Refuse, "--version --foo -h" gives ShowHelp, and "--demo"
// alone leaves the action at its default, Run.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
  ProgramOptions options;
  bool help = false, version = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (options.refusal.empty()) {
      // Only the first mistake is kept: for "--foo bar" the refusal names --foo and bar is passed
      // over. A lone "-" counts as an option, an empty argument as a surplus one.
      options.refusal = arg.starts_with("-") ? "未知选项：" + arg + " / unknown option: " + arg
                                             : "多余的参数：" + arg + " / unexpected argument: " + arg;
    }
  }
  // Asking for help outweighs any mistake around it; a mistake outweighs the version.
  if (help) {
    options.action = ProgramOptions::Action::ShowHelp;
  } else if (!options.refusal.empty()) {
    options.action = ProgramOptions::Action::Refuse;
  } else if (version) {
    options.action = ProgramOptions::Action::ShowVersion;
  }
  return options;
}

int AnswerOnTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
  switch (options.action) {
    case ProgramOptions::Action::ShowHelp:
      out << kHelp;
      return 0;
    case ProgramOptions::Action::ShowVersion:
      out << "velkarin " << kProgramVersion << "\n";
      return 0;
    case ProgramOptions::Action::Refuse:
      err << "velkarin：" << options.refusal << "；" << kSeeHelpText << "\n";
      return kExitUsage;
    // Run writes nothing and falls through to the final 0.
    case ProgramOptions::Action::Run:
      break;
  }
  return 0;
}

}  // namespace vk
