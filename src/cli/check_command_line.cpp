/*
 * Runs the check subcommand from its arguments to its exit status. RunCheckCommand takes the token
 * out of the environment, refuses a bad command line through UsageProblem, then gets the token,
 * the overdue plates and the plate list before it fills a CheckRunEnvironment with callbacks and
 * drives one run. The callbacks post through one shared client and take one mutex before they
 * write to standard error, as several threads call them. After the run the store writer is stopped
 * first, then the totals, result rows and export files are written; row results, a stop on the
 * service and failed output together decide the exit status.
 */
#include "cli/check_command_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <iostream>
#include <istream>
#include <mutex>
#include <set>
#include <ostream>

#include "app/saved_lists.h"
#include "app/settings.h"
#include "app/store_writer.h"
#include "check/check_run.h"
#include "check/check_summary.h"
#include "check/query_service_address.h"
#include "check/query_service_client.h"
#include "cli/command_input.h"
#include "cli/command_line.h"
#include "cli/command_output.h"
#include "cli/log_english.h"
#include "cli/messages.h"
#include "cli/query_token.h"
#include "cli/saved_store.h"
#include "cli/score_rules_option.h"
#include "cli/option_parser.h"
#include "cli/printed_text.h"
#include "collect/overdue_list.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "lists/plate_result.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_clock.h"
#include "text/encoding.h"

namespace vk::cli {

namespace {

// The option names, ranges and defaults in this text are kept by hand, so a change to the
// ParseOptions lists or to UsageProblem needs the matching change here.
constexpr const char* kCheckHelp =
    "用法 / Usage:\n"
    "  velkarin-cli check --service 网址 --account 账号 [--line N] [--overdue 文件]\n"
    "                     [--available-out 文件] [--failed-out 文件] [--token-file 文件]\n"
    "                     [--keep-going] [--drop-retries N] [--order list|score] [--stop-after N]\n"
    "                     [--rules 文件] [号牌文件 | --saved [--restart | --failed] [--data-dir 目录]]\n"
    "\n"
    "向查询服务逐个查询号牌是否可用（同时最多两个，按列表顺序），与窗口中的“开始查询”相同。\n"
    "号牌从号牌文件读取，没有文件（或文件为 -）时从标准输入读取：每行一个号牌，GBK 或 UTF-8，\n"
    "\\r\\n 或 \\n 结尾，空行跳过；含制表符的行（filter 的输出）取第二列为号牌、第三列为备注。访问令牌取自 --token-file 指定的文件，没有时取自环境变量\n"
    "VELKARIN_QUERY_TOKEN（读取后即从环境中删除，子进程不会继承），再没有时取自系统凭据存储。\n"
    "Checks every plate against the query service, two at a time in list order, as the\n"
    "window's \"开始查询\" does. Plates come from PLATES_FILE, or standard input without one\n"
    "(or for -): one per line, GBK or UTF-8, \"\\r\\n\" or \"\\n\", empty lines skipped; a line with\n"
    "tabs (what filter prints) gives its second field as the plate and its third as the note.\n"
    "The access token comes from\n"
    "the --token-file file, else from the environment variable VELKARIN_QUERY_TOKEN (removed\n"
    "from the environment once read, so no child inherits it), else from the credential store.\n"
    "\n"
    "选项 / Options:\n"
    "  --service 网址        查询服务的完整网址 (http:// 或 https://) / the query service's absolute URL\n"
    "  --account 账号        查询账号 / the account name\n"
    "  --line N             线路号，从 1 起 (默认 1) / the query line, from 1 (default 1)\n"
    "  --overdue 文件        逾期号牌文件（每行一条），其中的号牌不查询，记为逾期\n"
    "                       overdue plates, one per line: not asked, reported as overdue\n"
    "  --available-out 文件  写入可用号牌（GBK，\\r\\n）/ write the available plates (GBK, \\r\\n)\n"
    "  --failed-out 文件     写入失败号码（GBK，\\r\\n）/ write the failed plates (GBK, \\r\\n)\n"
    "                       这两个文件之一可以是 -：写到标准输出，不再输出结果行；符号链接写入其指向的文件\n"
    "                       one of the two may be -: written to standard output instead of the\n"
    "                       result rows; a symbolic link has its target written\n"
    "  --token-file 文件     从文件读取访问令牌（去掉行尾换行；同组或其他用户可读时给出警告）\n"
    "                       read the access token from a file (its line end trimmed; a warning\n"
    "                       when group or others may read it)\n"
    "  --keep-going         查询服务连续5次给出同样的错误回答（如 Token错误）时也不停止\n"
    "                       run on when the service gives the same wrong answer 5 times in a row\n"
    "  --order 顺序          list 按列表顺序查询（默认）；score 先查评分高的（同分按列表顺序）\n"
    "                       list: ask in list order (default); score: highest score first (ties\n"
    "                       in list order)\n"
    "  --stop-after N       找到 N 个可用号牌后停止查询（0 为不停止，默认 0）；未查询的号牌记为未查\n"
    "                       stop once N plates were found available (0: never, the default);\n"
    "                       plates not asked are reported as unchecked\n"
    "  --rules 文件          评分规则文件（格式见 filter --help），没有时用设置文件中的评分规则\n"
    "                       the score rules (see filter --help); without it, the settings file's\n"
    "  --saved              查询保存的号牌列表（与窗口共用）中还没有结果的号牌，每个结果随即存入列表；\n"
    "                       被中断后再运行时只查询尚未得到结果的号牌\n"
    "                       check the saved plate list (the window's) where rows have no result yet,\n"
    "                       each result saved as it comes; run again after a kill, it asks only the rest\n"
    "  --restart            与 --saved 一起：全部重新查询 / with --saved: ask every saved row again\n"
    "  --failed             与 --saved 一起：只重新查询结果为失败的号牌（重查失败），结果就地更新\n"
    "                       with --saved: ask again only the rows whose result is 失败, in place\n"
    "  --drop-retries N     回答被丢弃（连接关闭而没有回答，或等待数据超时）时用新连接再查询几次（默认 1，0 不再查询）\n"
    "                       how many more times a plate whose answer was dropped (connection closed\n"
    "                       without one, or the no-data time-out) is asked on a new connection (default 1)\n"
    "  --data-dir 目录       保存的列表所在目录（默认为窗口程序的数据目录）\n"
    "                       the folder of the saved list (default: the window program's data folder)\n"
    "  --help               显示本说明 / show this text\n"
    "\n"
    "进度写到标准错误（终端上原地刷新，否则每10秒一行），最后是汇总行；\n"
    "结果按列表顺序写到标准输出，UTF-8，每行一个号牌：\n"
    "Progress goes to standard error (rewritten in place on a terminal, else a line every 10\n"
    "seconds), then the summary; the result, in list order, to standard output (UTF-8):\n"
    "  序号<TAB>号牌<TAB>备注<TAB>结果 / n<TAB>plate<TAB>note<TAB>result\n"
    "  结果 / result: 可用 (available), 占用 (taken), 逾期 (overdue), 失败 (failed), 未查 (unchecked)\n"
    "  号牌和备注中的控制字符写作 \\r、\\n、\\t、\\xHH，反斜杠写作 \\\\ / control characters of a plate or\n"
    "  note are written \\r, \\n, \\t, \\xHH, a backslash \\\\\n"
    "\n"
    "退出码 / Exit status: 0 全部可用、占用或逾期 / every row available, taken or overdue,\n"
    "  1 有失败或未查的号牌、文件无法读写、保存的列表正被窗口使用，或查询服务连续5次同样的错误回答而停止\n"
    "    / a row failed or was not asked, a file could not be read or written, the saved list is in\n"
    "    use by the window, or the run stopped on a service that gave the same wrong answer 5 times\n"
    "    in a row,\n"
    "  2 命令行有误，或没有访问令牌 / bad command line, or no access token\n";

// Off a terminal (a log file, a pipe) a progress line now and then is enough.
constexpr std::int64_t kProgressLineEveryMs = 10'000;

// The first problem of the command line, UTF-8; empty when it is good.
std::string UsageProblem(const ParsedOptions& parsed, int& line) {
  // The checks run in order and the first hit returns, so one problem is told at a time. The
  // caller may use line only when the result is empty.
  if (!parsed.error.empty()) return parsed.error;
  if (parsed.positional.size() > 1) return Say(msg::kOnePlatesFile);
  const bool saved = parsed.flags.contains("--saved");
  if (saved && !parsed.positional.empty())
    return Say(msg::kSavedTakesNoFile);
  if (!saved && (parsed.flags.contains("--restart") || parsed.values.contains("--data-dir")))
    return Say(msg::kSavedOnly);
  if (!saved && parsed.flags.contains("--failed"))
    return "--failed 只用于 --saved / --failed goes with --saved only";
  if (parsed.flags.contains("--restart") && parsed.flags.contains("--failed"))
    return "--restart 和 --failed 只能选一个 / --restart and --failed exclude each other";
  // Exactly one digit from 0 to 5 is let through, which is what allows RunCheckCommand to turn it
  // into a number by subtracting '0'.
  if (auto it = parsed.values.find("--drop-retries");
      it != parsed.values.end() && (it->second.size() != 1 || it->second[0] < '0' || it->second[0] > '5'))
    return "--drop-retries 必须是 0 到 5 的整数 / --drop-retries must be a whole number from 0 to 5";
  auto service = parsed.values.find("--service");
  if (service == parsed.values.end()) return Say(msg::kMissingOption, {"--service"});
  if (!IsValidAbsoluteHttpUrl(service->second))
    return Say(msg::kServiceNotUrl);
  if (!parsed.values.contains("--account")) return Say(msg::kMissingOption, {"--account"});
  // The two exports are written one after the other, so a shared target could not hold each list
  // on its own.
  if (parsed.values.contains("--available-out") && parsed.values.contains("--failed-out") &&
      SameOutputFile(parsed.values.at("--available-out"), parsed.values.at("--failed-out")))
    return Say(msg::kSameOutputFile, {"--available-out", "--failed-out"});
  // Only the validity matters here; the value read into score is dropped and RunCheckCommand reads
  // the option again.
  if (bool score = false; !ReadOrderOption(parsed, score)) return "--order 只能是 list 或 score / --order is list or score";
  if (auto it = parsed.values.find("--stop-after"); it != parsed.values.end()) {
    const std::string& text = it->second;
    // Nine digits at most keep the number within an int (999999999 fits), so the later atoi cannot
    // overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
      return "--stop-after 必须是不小于 0 的整数 / --stop-after must be a whole number from 0";
  }
  line = 1;
  if (auto it = parsed.values.find("--line"); it != parsed.values.end()) {
    const std::string& text = it->second;
    const bool digits = !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
    // Text that is not one to six digits becomes 0 and is refused by the same test as a real 0;
    // "007" is accepted as 7.
    line = digits ? std::atoi(text.c_str()) : 0;
    if (line < 1) return Say(msg::kBadLine);
  }
  return {};
}

// The plates of the file named on the command line (or standard input).
bool TakeFilePlates(const ParsedOptions& parsed, std::istream& in, ListModel& plates, std::ostream& err) {
  std::string bytes;
  if (!ReadCommandInput(parsed, in, bytes)) {
    err << Say(msg::kCannotReadPlates, {CommandInputName(parsed)}) << '\n';
    return false;
  }
  // The import decides whether the bytes are text at all; if not, plates stays untouched and the
  // command ends.
  PlateFileImport file = ImportedPlateRows(bytes);
  if (!file.isText) {
    err << Say(msg::kPlatesNotText, {CommandInputName(parsed)}) << '\n';
    return false;
  }
  SaySkippedLines(file, err);
  // The rows are moved out, so the note on skipped lines, which reads file, is given first.
  plates.AppendRows(std::move(file.rows));
  return true;
}

// The saved plate list, followed by writer from now on.
bool TakeSavedPlates(const ParsedOptions& parsed, ListModel& plates, StoreWriter& writer, std::ostream& err) {
  bool missing = false;
  std::unique_ptr<SqliteWorkStore> store = OpenSavedStore(parsed, StoreUse::Write, err, missing);
  // Nothing is printed here, since OpenSavedStore was handed err for that.
  if (!store) return false;
  if (!LoadSavedList(*store, SavedList::Plates, plates)) {
    plates.RemoveAllRows();  // never half a list
    // When recovery succeeds the command goes on with the emptied list; otherwise it ends before
    // the writer is attached, so the emptying is not followed into the store.
    if (!RecoverFromFailure(*store, err)) return false;
  }
  // The list is filled before the writer follows it, so only changes made from here on are its
  // concern. Start comes last and takes ownership of the store, which must not be used here
  // afterwards.
  writer.Follow(SavedList::Plates, plates);
  // The callback keeps a reference to err, so the stream has to outlive the writer.
  writer.SetReport([&err](const std::string& line) { err << WithEnglish(line) << "\n"; });
  writer.Start(std::move(store));
  return true;
}

}  // namespace

std::string ServiceSilenceLine(HttpFailure failure, const std::string& url) {
  const Message* why = nullptr;
  // The two cases that return early leave why null. A value added to HttpFailure needs a case
  // here, because why is dereferenced right after the switch.
  switch (failure) {
    case HttpFailure::Refused: why = &msg::kRefused; break;
    case HttpFailure::HostNotFound: why = &msg::kHostNotFound; break;
    case HttpFailure::TimedOut:
    case HttpFailure::NoData: why = &msg::kTimedOut; break;
    case HttpFailure::NoAnswer:
    case HttpFailure::Closed: why = &msg::kNoAnswer; break;
    case HttpFailure::None:
    case HttpFailure::RedirectElsewhere: return {};  // an answer, or a row's note says why
  }
  return FillBlanks(msg::kServiceSilent.chinese, {why->chinese, url}) + " / " +
         FillBlanks(msg::kServiceSilent.english, {why->english, url});
}

void SaySkippedLines(const PlateFileImport& file, std::ostream& err) {
  // An empty text means that there is nothing to tell, and no blank line is printed.
  if (const std::string skipped = SkippedLinesText(file); !skipped.empty())
    err << WithEnglish(GbkToUtf8(skipped)) << '\n';
}

std::string ResultText(PlateResult result) { return GbkToUtf8(PlateResultName(result)); }

std::string CheckResultLine(const std::string& numberGbk, const std::string& plateGbk, const std::string& noteGbk,
                            const std::string& resultUtf8) {
  // The three GBK fields pass through PrintedText, which writes control characters as escapes, so
  // a tab inside a note cannot add a column. The result is already UTF-8 and goes out as it is.
  return PrintedText(numberGbk) + '\t' + PrintedText(plateGbk) + '\t' + PrintedText(noteGbk) +
         '\t' + resultUtf8 + '\n';
}

// Each stage before the run returns at its first failure, so no request is sent unless options,
// token, overdue file and plate list are all in order. The secret store is only passed on to
// ChooseQueryToken.
int RunCheckCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                    SecretStorePort* store) {
  // First of all, whatever the command line holds: out of the environment.
  const std::optional<std::string> tokenVariable = TakeQueryTokenVariable();
  const ParsedOptions parsed = ParseOptions(
      args,
      {"--service", "--account", "--line", "--overdue", "--available-out", "--failed-out", "--token-file",
       "--data-dir", "--drop-retries", "--order", "--stop-after", "--rules"},
      {"--help", "-h", "--keep-going", "--saved", "--restart", "--failed"});
  // Help is answered before UsageProblem runs, so it works without the required --service and
  // --account.
  if (WantsHelp(parsed)) {
    out << kCheckHelp;
    return kExitOk;
  }
  int line = 1;
  // Past this point --service and --account are known to be present, which the at() calls below
  // rely on: at() throws for a missing key.
  if (const std::string problem = UsageProblem(parsed, line); !problem.empty())
    return RefuseCommandLine(err, "check", problem);
  bool scoreOrder = false;
  // The return value can be ignored because UsageProblem has already refused a bad order.
  ReadOrderOption(parsed, scoreOrder);
  auto rules = std::make_shared<ScoreRules>();
  // Rules named on the command line are loaded even in list order, so a problem with them still
  // ends the command, although only score order uses them.
  if (scoreOrder || parsed.values.contains("--rules"))
    if (const int status = ChooseScoreRules(parsed, err, *rules); status != kExitOk) return status;
  // Asking every plate with an empty token would only fill the list with
  // failures: as the window, nothing starts without one.
  QueryAccount account{Utf8ToGbk(parsed.values.at("--account")), {}};
  // A false return ends with kExitFailed, whereas a lookup that succeeds but yields an empty token
  // is refused as a command line error.
  if (!ChooseQueryToken(parsed, tokenVariable, store, err, account.token)) return kExitFailed;
  if (account.token.empty()) return RefuseCommandLine(err, "check", Say(msg::kNoToken));

  // The same list and rule as the window's overdue plates.
  auto overdue = std::make_shared<OverdueList>();
  if (auto it = parsed.values.find("--overdue"); it != parsed.values.end()) {
    std::string overdueBytes;
    if (!ReadNamedFile(it->second, overdueBytes)) {
      err << Say(msg::kCannotReadOverdue, {it->second}) << '\n';
      return kExitFailed;
    }
    std::vector<std::string> entries;
    // The range-for keeps the returned import alive while its rows are walked. Rows with an empty
    // plate column are left out of the overdue entries.
    for (const ListRow& row : ImportedPlateRows(overdueBytes).rows)
      if (!row.texts[kPlateNumberColumn].empty()) entries.push_back(row.texts[kPlateNumberColumn]);
    overdue->Append(entries);
  }

  auto plates = std::make_shared<ListModel>(kPlateListLayout);
  const bool saved = parsed.flags.contains("--saved");
  // The saved list: each result goes into the store as it comes.
  StoreWriter writer;
  // Just one of the two loaders runs, and either one returning false ends the command; the loader
  // has then been given err for its message.
  if (saved ? !TakeSavedPlates(parsed, *plates, writer, err) : !TakeFilePlates(parsed, in, *plates, err))
    return kExitFailed;
  const std::string url = parsed.values.at("--service");
  // This is only a warning: the run goes on with the address as given.
  if (const std::string warning = PlainHttpWarning(url); !warning.empty())
    err << WithEnglish(GbkToUtf8(warning)) << '\n';
  // Both query callbacks share this client and thereby its connection pool, so later requests can
  // reuse a connection.
  auto client = std::make_shared<QueryServiceClient>(true);
  const HttpClientSettings http;

  const bool keepGoing = parsed.flags.contains("--keep-going");
  // The address comparison comes first: a caller that passes a string stream gets plain lines
  // without escape codes, even when the process's own standard error is a terminal.
  const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  // Empty until the first progress line off a terminal, so that one is printed without waiting; it
  // is read and written under errLock.
  auto lastLineMs = std::make_shared<std::optional<std::int64_t>>();
  auto stoppedOnService = std::make_shared<bool>(false);
  CheckRunEnvironment env;
  env.plates = plates;
  // Standard error is written by the workers, the driver and this thread:
  // one line at a time.
  auto errLock = std::make_shared<std::mutex>();
  // Why the service did not answer, once for each reason, apart from the rows'
  // "Err.失败".
  auto reasonsSaid = std::make_shared<std::set<HttpFailure>>();
  env.query = [client, url, http, &err, terminal, errLock, reasonsSaid](const std::string& form) {
    // The post is made before errLock is taken. Holding the lock across it would let only one
    // request run at a time.
    QueryReply reply = client->Post(url, form, http);
    const std::string why = ServiceSilenceLine(reply.failure, url);
    std::lock_guard hold(*errLock);
    // insert reports true just the first time a reason is added, so two refused connections give
    // one line. The set is shared by the workers and is touched under errLock.
    if (!why.empty() && reasonsSaid->insert(reply.failure).second)
      err << (terminal ? "\r\x1b[K" : "") << why << '\n' << std::flush;
    return reply;
  };
  env.queryOnNewConnection = [client, url, http](const std::string& form) {
    // The last argument makes the client bypass its pool, so the repeat cannot be handed another
    // stale connection.
    return client->Post(url, form, http, true);
  };
  // '3' becomes 3 here. Without the option, the default held by CheckRunEnvironment stays in
  // force.
  if (auto it = parsed.values.find("--drop-retries"); it != parsed.values.end())
    env.droppedRetries = it->second[0] - '0';
  auto clock = std::make_shared<PosixClock>();
  env.localNow = [clock] { return clock->Now(); };
  env.isOverdue = [overdue](const std::string& plate) { return overdue->IsOverdue(plate); };
  env.account = [account] { return account; };
  env.lineIndex = [line] { return line - 1; };
  // Under the check lock, so the lines never interleave.
  env.showProgress = [&err, terminal, lastLineMs, errLock](const CheckProgress& progress) {
    const std::string text = WithEnglish("已查询 " + std::to_string(progress.done) + " / " +
                                         std::to_string(progress.total) + "  " + GbkToUtf8(CheckRateText(progress)));
    std::lock_guard hold(*errLock);
    if (terminal) {
      // The carriage return goes back to the start of the line and the escape code clears what a
      // longer earlier text left behind its end.
      err << "\r" << text << "\x1b[K" << std::flush;
      return;
    }
    using namespace std::chrono;
    // A steady clock, so a change of the system time can neither hold back nor hurry the next
    // line.
    const std::int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // With a line at second 0, a call at 9.9 seconds prints nothing and one at 10 seconds prints
    // again.
    if (*lastLineMs && now - **lastLineMs < kProgressLineEveryMs) return;
    *lastLineMs = now;
    err << text << "\n" << std::flush;
  };
  // On a terminal this first wipes the progress text, so a log line does not run into it. It takes
  // errLock itself and must not be called by code that already holds that mutex.
  auto say = [&err, terminal, errLock](const std::string& lineGbk) {
    std::lock_guard hold(*errLock);
    err << (terminal ? "\r\x1b[K" : "") << WithEnglish(GbkToUtf8(lineGbk)) << "\n" << std::flush;
  };
  env.log = say;
  if (!keepGoing)
    env.confirmContinue = [stoppedOnService](const std::string&) {
      *stoppedOnService = true;
      // False answers the pause with stop. The flag set beside it later brings the
      // kStoppedOnService message and the failing exit status.
      return false;
    };
  env.onlyFailed = saved && parsed.flags.contains("--failed");
  // Reads onlyFailed, so it must be set after it. Plain --saved asks rows without a result,
  // --failed asks failed rows, and with --restart both filters are off.
  env.onlyUnanswered = saved && !parsed.flags.contains("--restart") && !env.onlyFailed;
  if (scoreOrder) env.plateScore = [rules](std::string_view plate) { return PlateScore(plate, *rules); };
  // A missing option counts as 0, which means no early stop.
  env.stopAfterAvailable = std::atoi(OptionValue(parsed, "--stop-after", "0").c_str());
  // Counted after the filters above are set and before the run starts, so the start line names the
  // rows to be asked and not the length of the list.
  const int rowsToAsk = static_cast<int>(RowsToAsk(env).size());
  if (env.onlyFailed) say(CheckFailedAgainLine(rowsToAsk));
  // The order is named in the start line whenever --order was given, even for list; without the
  // option the shorter line is used.
  say(parsed.values.contains("--order") ? CheckStartLine(rowsToAsk, line - 1, url, scoreOrder)
                                        : CheckStartLine(rowsToAsk, line - 1, url));
  auto state = std::make_shared<CheckRunState>();
  // The run is made from env, so its callbacks and filters must be complete by now. Rows still in
  // flight after Drive are waited for before the store writer is stopped and the counts are read.
  std::shared_ptr<CheckRun> run = state->BeginRun(env);
  run->Drive();
  run->WaitUntilIdle(std::chrono::hours(24));
  writer.Stop();  // the last answers into the store
  // Asked after Stop, so that a failure while saving the last answers is included.
  if (writer.FailedRounds() > 0)
    err << Say(msg::kSavedNotWrittenInFull) << '\n';
  // Ends the line that progress kept rewriting; without it the next say would wipe the final
  // progress text.
  if (terminal) err << "\n";
  const CheckTally tally = run->Tally();
  // A stopped run gets two lines, the stop line with what is left and then the end line with the
  // totals.
  if (tally.stopped) say(CheckStopLine(tally));
  say(CheckEndLine(tally));
  if (*stoppedOnService)
    err << Say(msg::kStoppedOnService) << '\n';

  const std::pair<const char*, PlateSelection> exports[] = {{"--available-out", PlateSelection::Available},
                                                            {"--failed-out", PlateSelection::Failed}};
  // An export on standard output takes the result rows' place there.
  const bool exportOnStandardOutput = std::any_of(std::begin(exports), std::end(exports), [&parsed](const auto& e) {
    // contains guards the at() call, which would throw for an option that was not given.
    return parsed.values.contains(e.first) && IsStandardOutput(parsed.values.at(e.first));
  });
  bool anyFailed = false;
  // Rows left unasked because enough were found are no failure.
  const bool foundEnough = run->FoundEnough();
  plates->ForEachRow([&](const ListRow& row) {
    const PlateResult result = PlateResultOf(row);
    // Once --stop-after has been met, an Unchecked row no longer counts as a failure, but any
    // other result that NeedsAsking accepts still does.
    anyFailed = anyFailed || (NeedsAsking(result) && !(foundEnough && result == PlateResult::Unchecked));
    if (!exportOnStandardOutput)
      out << CheckResultLine(row.texts[kRowNumberColumn], row.texts[kPlateNumberColumn], row.texts[kNoteColumn],
                             ResultText(result));
  });
  // Sends the rows out before the exports are written, so a failed write shows in the state of
  // out, which the return value tests.
  out.flush();

  bool written = true;
  for (const auto& [option, selection] : exports) {
    auto it = parsed.values.find(option);
    if (it == parsed.values.end()) continue;
    // A failed export is noted and the loop goes on, so the other file is still written.
    if (!WriteCommandOutput(it->second, PlateFileText(*plates, selection), out)) {
      err << Say(msg::kCannotWrite, {it->second}) << '\n';
      written = false;
    }
  }
  // Any one of these is enough for kExitFailed, including a standard output that went bad while
  // the rows were printed.
  return (anyFailed || *stoppedOnService || !written || !out) ? kExitFailed : kExitOk;
}

}  // namespace vk::cli
