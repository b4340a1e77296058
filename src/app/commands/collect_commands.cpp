#include "app/commands/collect_commands.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "app/worker.h"
#include "collect/overdue_collection.h"
#include "collect/segment_collection.h"
#include "page/browser_page.h"
#include "text/encoding.h"
#include "text/text_routines.h"
#include "web/cookie_text.h"

namespace vk {

namespace {

// The portal's form as the signed-in page shows it; empty texts for what the
// page lacks.
struct PortalForm {
  std::string base;  // the selected region's portal
  std::string cookieText;
  std::string glbm, hpzl, startTime, endTime;
};

// The value of the selected option of the list with that id.
std::string SelectedOptionValue(BrowserPage& page, const std::string& query) {
  DispatchRef list;
  if (!page.FindSelect(query, list)) return {};
  return BrowserPage::GetOptionValue(list, IntToText(BrowserPage::GetSelectedIndex(list) + 1));
}

// False when there is no portal for the selection or no document could be
// reached; the click then only says so in the log, under the command's name.
bool ReadPortalForm(App& app, const char* commandUtf8, PortalForm& form) {
  const auto refuse = [&](const char* whyUtf8) {
    app.Log().AppendLog(Gbk(commandUtf8) + Gbk("：") + Gbk(whyUtf8));
    return false;
  };
  const BrowserPorts browser = app.Browser();
  if (!browser.windows || !browser.documents) return refuse("内置浏览器不可用，无法读取门户网页");
  form.base = app.Portals().UrlForRegion(app.Window().RegionSelectedIndex());
  if (form.base.empty()) return refuse("所选地区没有门户地址，无法采集");
  if (browser.cookies) form.cookieText = ReadBrowserCookies(*browser.cookies, form.base);
  BrowserPage page(*browser.windows, *browser.documents);
  if (!page.BindToWindow(browser.windows->BrowserControl()))
    return refuse("浏览器中还没有打开门户网页，请先点击“跳转该地区”并登录，在网页上选好条件后再采集");
  form.glbm = SelectedOptionValue(page, "id=glbm");
  form.hpzl = SelectedOptionValue(page, "id=hpzl");
  form.startTime = page.ReadValue("id=startTime");
  form.endTime = page.ReadValue("id=endTime");
  return true;
}

void ShowCollectorMessage(App& app, const char* utf8Text, int icon) {
  app.Messages().ShowMessage(Gbk(utf8Text), kButtonsOk, icon, Gbk("温馨提示:"), true);
}

PortalQuery QueryFor(const App& app, const PortalForm& form, const char* endpoint, std::string querySuffix) {
  return {form.base + endpoint, form.cookieText, std::move(querySuffix), app.CurrentSettings()->http};
}

CollectionLog LogOf(const std::shared_ptr<App>& app) {
  return [app](const std::string& line) { app->Log().AppendLog(line); };
}

}  // namespace

void OnCollectSegmentsClicked(const std::shared_ptr<App>& app) {
  PortalForm form;
  if (!ReadPortalForm(*app, "采集号段", form)) return;
  if (form.glbm.empty() || form.hpzl.empty() || form.startTime.empty() || form.endTime.empty()) {
    ShowCollectorMessage(*app, "当前采集网页操作有误", kIconError);
    return;
  }
  auto query = std::make_shared<PortalQuery>(QueryFor(
      *app, form, kSegmentListPath, SegmentQuerySuffix(form.glbm, form.hpzl, form.startTime, form.endTime)));
  // While a filter run is reading the list, the click does nothing.
  StartListJob(app, ListJobLists::Segments, {},
               [app, query](JobEnding&) { CollectSegments(*query, app->Segments(), LogOf(app)); });
}

void OnCollectOverdueClicked(const std::shared_ptr<App>& app) {
  // Disabled before the page is read: reading it runs the window's events,
  // and a second click let through then would start a second collection
  // that empties what the first one gathers.
  app->Window().SetButtonDisabled(WindowButton::CollectOverdue, true);
  bool started = false;
  JobEnding enableUnlessStarted([app, &started] {
    if (!started) app->Window().SetButtonDisabled(WindowButton::CollectOverdue, false);
  });
  PortalForm form;
  if (!ReadPortalForm(*app, "采集逾期", form)) return;
  OverdueList& overdue = app->Overdue();
  overdue.Clear();
  auto store = std::make_shared<OverdueStore>(app->Files(), app->Clock(), app->DataFolder());
  std::vector<std::string> entries;
  if (store->Load(store->TodaysPath(form.glbm, form.hpzl), entries)) {
    overdue.Append(entries);
    enableUnlessStarted.Run();
    ShowCollectorMessage(*app, "初始化完毕！", kIconInformation);
    return;
  }
  if (form.glbm.empty() || form.hpzl.empty()) {
    enableUnlessStarted.Run();
    ShowCollectorMessage(*app, "当前采集网页操作有误", kIconError);
    return;
  }
  auto query = std::make_shared<PortalQuery>(
      QueryFor(*app, form, kOverdueListPath, OverdueQuerySuffix(form.glbm, form.hpzl)));
  started = true;
  StartJob(
      [app, query, store, form](JobEnding&) {
        CollectOverduePlates(*query, app->Overdue(), *store, form.glbm, form.hpzl, LogOf(app));
      },
      [app] { app->Window().SetButtonDisabled(WindowButton::CollectOverdue, false); });
}

}  // namespace vk
