#include "app/commands/check_command.h"

#include <string>

#include "app/app.h"
#include "app/worker.h"
#include "check/query_service_address.h"
#include "check/query_service_client.h"
#include "text/encoding.h"

namespace vk {

namespace {

void SetCheckButtonsRunning(MainWindowPort& window, bool running) {
  window.SetButtonDisabled(WindowButton::StartCheck, running);
  window.SetButtonDisabled(WindowButton::StopCheck, !running);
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
  return env;
}

void StartCheckRun(const std::shared_ptr<App>& app) {
  // The run goes ahead (and ends at once) as on any list; the log says why nothing happens.
  if (app->Plates().RowCount() == 0)
    app->Log().AppendLog(Gbk("开始查询：号牌列表是空的，没有可查询的号牌。请先筛选号牌或导入号牌"));
  app->Log().AppendLogOnce(PlainHttpWarning(app->CurrentSettings()->queryServiceUrl));
  SetCheckButtonsRunning(app->Window(), true);
  std::shared_ptr<CheckRun> run = app->CheckRuns().BeginRun(WindowCheckEnvironment(app));
  StartJob(
      [app, run](JobEnding& ending) {
        run->Drive();
        ending.Run();
        // The driver waits here until the user closes the notice.
        app->ShowNotice(Gbk("查询结束！"));
      },
      [app, run] {
        run->Stop();  // a driver that never ran must not leave its run counted as running
        SetCheckButtonsRunning(app->Window(), false);
      });
}

void StopCheckRun(App& app) {
  app.Window().SetButtonDisabled(WindowButton::StopCheck, true);
  app.CheckRuns().StopNewestRun();
}

}  // namespace vk
