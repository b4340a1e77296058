#include "app/main_window_events.h"

#include "app/app.h"
#include "text/encoding.h"
#include "app/reference_lists.h"
#include "app/worker.h"
#include "app/working_set.h"

namespace vk {

void InitialiseMainWindow(const std::shared_ptr<App>& app) {
  std::string dataFolder = app->DataFolder();
  // Failure is not reported here: whoever writes into the folder meets it.
  if (!app->System().IsDirectory(dataFolder)) app->System().CreateDirectories(dataFolder);
  StartThread([app] { LoadReferenceLists(app); });
}

bool ConfirmClose(App& app) {
  std::string question = Gbk("您真的要退出软件吗？");
  if (const std::shared_ptr<CheckRun> run = app.CheckRuns().NewestRun(); run && run->IsRunning()) {
    // The run goes on while the question is open, so the count is only "about".
    question = Gbk("正在查询，还有约") + std::to_string(run->Remaining()) +
               Gbk("个号牌没有查询。它们留在号牌列表中，下次点“开始查询”选“继续”即可接着查询。\r\n\r\n") +
               question;
  }
  return app.Messages().ShowMessage(question, kButtonsYesNo, kIconNone, Gbk("信息："), false) == kAnswerYes;
}

void OnPageTabClicked(App& app) { app.Window().SetControlVisible(WindowControl::AnnouncementGroup, false); }

void OnTrimTimer(const std::shared_ptr<App>& app) {
  StartThread([app] { TrimWorkingSet(app->System()); });
}

void OnMainWindowDestroying(App& app) { app.Skin().DetachSkin(); }

}  // namespace vk
