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
  return app.Messages().ShowMessage(Gbk("您真的要退出软件吗？"), kButtonsYesNo, kIconNone, Gbk("信息："), false) ==
         kAnswerYes;
}

void OnPageTabClicked(App& app) { app.Window().SetControlVisible(WindowControl::AnnouncementGroup, false); }

void OnTrimTimer(const std::shared_ptr<App>& app) {
  StartThread([app] { TrimWorkingSet(app->System()); });
}

void OnMainWindowDestroying(App& app) { app.Skin().DetachSkin(); }

}  // namespace vk
