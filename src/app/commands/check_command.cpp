#include "app/commands/check_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/commands/settings_command.h"
#include "app/worker.h"
#include "check/check_summary.h"
#include "check/query_service_address.h"
#include "check/query_service_client.h"
#include "filter/plate_score.h"
#include "lists/plate_result.h"
#include "text/encoding.h"

namespace vk {

namespace {

void SetCheckButtonsRunning(MainWindowPort& window, bool running) {
  window.SetButtonDisabled(WindowButton::StartCheck, running);
  window.SetButtonDisabled(WindowButton::StopCheck, !running);
}

// What keeps a run from starting, by the names "设置" gives the settings
// (GBK): "还没有设置" and those missing, joined by "、", and a token the
// credential store could not keep; empty when all are there.
std::string MissingQuerySettings(const App& app) {
  const std::shared_ptr<const Settings> settings = app.CurrentSettings();
  const bool noToken = app.QueryAccessToken().empty();
  const bool tokenNotKept = noToken && settings->queryTokenNotKept;
  std::vector<const char*> missing;
  if (settings->queryServiceUrl.empty()) missing.push_back("查询服务地址");
  if (settings->queryAccountName.empty()) missing.push_back("查询账号");
  if (noToken && !tokenNotKept) missing.push_back("访问令牌");
  std::string text;
  for (const char* name : missing) text += (text.empty() ? Gbk("还没有设置") : Gbk("、")) + Gbk(name);
  if (tokenNotKept) text += (text.empty() ? "" : Gbk("；")) + TokenNotKeptText();
  return text;
}

// How a run goes on a list holding results: true to ask only the rows
// without one ("继续"), false to ask them all again ("重新开始"); nothing
// when the user cancels. A list with no result, or none without, asks nothing.
std::optional<bool> ChooseContinue(App& app) {
  const PlateResultCounts counts = CountPlateResults(app.Plates());
  if (counts.needAsking == 0 || counts.needAsking == counts.rows) return false;
  const std::string question =
      Gbk("继续查询剩下的") + std::to_string(counts.needAsking) + Gbk("个号牌，还是全部重新查询？");
  switch (app.Messages().ShowMessage(question, kButtonsContinueRestartCancel, kIconNone, Gbk("温馨提示："), true)) {
    case kAnswerContinue: return true;
    case kAnswerRestart: return false;
    default: return std::nullopt;
  }
}

// The order and the stop of "查号" (查询顺序, 找到N个可用后停止), also for
// 继续 and 重查失败; true when the run asks the highest-scored rows first, by
// the rules as they stand at the press.
bool ChooseCheckOrder(App& app, CheckRunEnvironment& environment) {
  environment.stopAfterAvailable = std::max(0, app.Window().CheckStopAfter());
  if (!app.Window().CheckInScoreOrder()) return false;
  const std::shared_ptr<const Settings> settings = app.CurrentSettings();
  environment.plateScore = [settings](std::string_view plate) { return PlateScore(plate, settings->scoreRules); };
  return true;
}

}  // namespace

CheckRunEnvironment WindowCheckEnvironment(const std::shared_ptr<App>& app) {
  // One keep-alive pool per run: it closes its connections when the run's
  // last worker lets go of it.
  auto client = std::make_shared<const QueryServiceClient>(true);
  CheckRunEnvironment env;
  env.plates = std::shared_ptr<ListModel>(app, &app->Plates());
  env.query = [app, client](const std::string& form) {
    const std::shared_ptr<const Settings> settings = app->CurrentSettings();
    return client->Post(settings->queryServiceUrl, form, settings->http);
  };
  env.queryOnNewConnection = [app, client](const std::string& form) {
    const std::shared_ptr<const Settings> settings = app->CurrentSettings();
    return client->Post(settings->queryServiceUrl, form, settings->http, true);
  };
  env.droppedRetries = app->CurrentSettings()->queryDroppedRetries;
  env.localNow = [app] { return app->Clock().Now(); };
  env.isOverdue = [app](const std::string& plate) { return app->Overdue().IsOverdue(plate); };
  env.account = [app] {
    return QueryAccount{Utf8ToGbk(app->CurrentSettings()->queryAccountName), app->QueryAccessToken()};
  };
  env.lineIndex = [app] { return app->Window().LineSelectedIndex(); };
  env.showRemaining = [app](int remaining) {
    app->Window().SetLabelText(WindowLabel::Remaining, std::to_string(remaining));
  };
  env.showAvailable = [app](int available) {
    app->Window().SetLabelText(WindowLabel::Available, std::to_string(available));
  };
  env.showProgress = [app](const CheckProgress& progress) {
    app->Window().SetCheckProgress(progress.done, progress.total);
    app->Window().SetLabelText(WindowLabel::CheckRate, CheckRateText(progress));
  };
  env.clockMs = [app] { return app->Clock().SteadyMilliseconds(); };
  env.log = [app](const std::string& line) { app->Log().AppendLog(line); };
  env.confirmContinue = [app](const std::string& answer) {
    return app->Messages().ShowMessage(CheckPauseQuestion(answer), kButtonsContinueStop, kIconWarning,
                                       Gbk("温馨提示："), true) == kAnswerContinue;
  };
  return env;
}

namespace {

// False, after saying what is missing and offering "设置", when a run cannot
// start; true when "设置" was confirmed with everything filled in, so the run
// the user asked for goes on.
bool HasQuerySettings(const std::shared_ptr<App>& app, const std::function<bool()>& openSettings) {
  const std::string missing = MissingQuerySettings(*app);
  if (missing.empty()) return true;
  const std::string text =
      Gbk("无法开始查询：") + missing + Gbk("。\r\n\r\n请在“设置”中填写后再开始查询。现在打开“设置”吗？");
  if (app->Messages().ShowMessage(text, kButtonsYesNo, kIconWarning, Gbk("温馨提示："), true) != kAnswerYes ||
      !openSettings || !openSettings())
    return false;
  return MissingQuerySettings(*app).empty();
}

// Starts the run of environment: the buttons, the counters, the log's lines
// (firstLine before the start line, when given) and the driver on a worker.
void BeginWindowRun(const std::shared_ptr<App>& app, CheckRunEnvironment environment, const std::string& firstLine) {
  const std::string serviceUrl = app->CurrentSettings()->queryServiceUrl;
  app->Log().AppendLogOnce(PlainHttpWarning(serviceUrl));
  SetCheckButtonsRunning(app->Window(), true);
  const bool scoreOrder = ChooseCheckOrder(*app, environment);
  std::shared_ptr<CheckRun> run = app->CheckRuns().BeginRun(std::move(environment));
  if (!firstLine.empty()) app->Log().AppendLog(firstLine);
  app->Log().AppendLog(
      CheckStartLine(run->Tally().total, app->Window().LineSelectedIndex(), serviceUrl, scoreOrder));
  StartJob(
      [app, run](JobEnding& ending) {
        run->Drive();
        const CheckTally tally = run->Tally();
        if (tally.stopped) app->Log().AppendLog(CheckStopLine(tally));
        app->Log().AppendLog(CheckEndLine(tally));
        // A rate and a time left mean nothing once the run is over.
        app->Window().SetLabelText(WindowLabel::CheckRate, CheckOutcomeText(tally));
        ending.Run();
        // The driver waits here until the user closes the notice.
        app->ShowNotice(Gbk("查询结束！"));
      },
      [app, run] {
        run->Stop();  // a driver that never ran must not leave its run counted as running
        SetCheckButtonsRunning(app->Window(), false);
      });
}

}  // namespace

bool StartCheckRun(const std::shared_ptr<App>& app, const std::function<bool()>& openSettings) {
  if (!HasQuerySettings(app, openSettings)) return false;
  const std::optional<bool> onlyUnanswered = ChooseContinue(*app);
  if (!onlyUnanswered) return false;
  // The run goes ahead (and ends at once) as on any list; the log says why nothing happens.
  if (app->Plates().RowCount() == 0)
    app->Log().AppendLog(Gbk("开始查询：号牌列表是空的，没有可查询的号牌。请先筛选号牌或导入号牌"));
  CheckRunEnvironment environment = WindowCheckEnvironment(app);
  environment.onlyUnanswered = *onlyUnanswered;
  BeginWindowRun(app, std::move(environment),
                 *onlyUnanswered ? Gbk("继续查询：只查询还没有结果的号牌（未查或失败）") : std::string());
  return true;
}

bool StartFailedCheckRun(const std::shared_ptr<App>& app, const std::function<bool()>& openSettings) {
  if (const std::shared_ptr<CheckRun> running = app->CheckRuns().NewestRun(); running && running->IsRunning()) {
    app->Log().AppendLog(Gbk("重查失败：正在查询，请在查询结束或停止后再重查失败"));
    return false;
  }
  CheckRunEnvironment environment = WindowCheckEnvironment(app);
  environment.onlyFailed = true;
  const std::size_t failed = RowsToAsk(environment).size();
  if (failed == 0) {
    app->Log().AppendLog(Gbk("重查失败：没有结果为失败的号牌"));
    return false;
  }
  if (!HasQuerySettings(app, openSettings)) return false;
  BeginWindowRun(app, std::move(environment), CheckFailedAgainLine(static_cast<int>(failed)));
  return true;
}

void StopCheckRun(App& app) {
  app.Window().SetButtonDisabled(WindowButton::StopCheck, true);
  app.CheckRuns().StopNewestRun();
}

}  // namespace vk
