#include "app/reference_lists.h"

#include "app/app.h"
#include "text/encoding.h"
#include "app/region_table.h"
#include "app/saved_choices.h"
#include "text/text_routines.h"
#include "check/check_lock.h"
#include "check/query_service_address.h"

namespace vk {

namespace {

constexpr int kMaxQueryLines = 1000;
constexpr std::size_t kMostAnnouncementBytes = 64 * 1024;

std::string FetchFromInfoServer(App& app, const char* path) {
  const std::string server = app.CurrentSettings()->infoServerUrl;
  const HttpGetText get = app.HttpGet();
  if (server.empty() || !get) return {};
  return get(server + path);
}

}  // namespace

void LoadReferenceLists(const std::shared_ptr<App>& app) {
  CreateCheckLock();

  MainWindowPort& window = app->Window();
  const std::map<std::string, std::string> saved = app->SavedChoices();
  const std::vector<std::string> regions = RegionEntries();
  for (const std::string& region : regions) window.AddRegionItem(region);
  window.SelectRegionItem(SavedIndex(saved, kRegionChoice, static_cast<int>(regions.size()), 0));

  app->Portals().Replace(PortalUrlsFor(*app->CurrentSettings()));

  OperationLog& log = app->Log();
  log.AppendLog(std::string(41, '-'), false);
  // The announcement comes as GBK text. Only its start goes to the log: a
  // server that answers megabytes would stall the window while the log box
  // takes them in.
  const std::string announcement = FetchFromInfoServer(*app, "/GetText.php");
  const std::string_view shown = GbkPrefix(announcement, kMostAnnouncementBytes);
  // No announcement leaves no empty line behind: the line below says why.
  if (!shown.empty()) log.AppendLog(std::string(shown), false);
  if (shown.size() < announcement.size())
    log.AppendLog(Gbk("（公告过长，共") + IntToText(static_cast<long long>(announcement.size())) +
                      Gbk("字节，日志只收下了前") + IntToText(static_cast<long long>(shown.size())) + Gbk("字节）"),
                  false);
  log.AppendLog(Gbk("----实际以官方查询为准，数据仅供参考-----"), false);

  const std::string lineText = FetchFromInfoServer(*app, "/GetLine.php");
  // Neither answer: the server is away (or not set); say so after the opening lines.
  if (announcement.empty() && lineText.empty()) {
    const std::string server = app->CurrentSettings()->infoServerUrl;
    log.AppendLog(server.empty() ? Gbk("没有设置信息服务器地址：公告和查询线路暂不可用")
                                 : Gbk("信息服务器没有应答（") + Utf8ToGbk(server) + Gbk("）：公告和查询线路暂不可用"));
  }
  int lineCount = TextToInt(lineText);
  // A broken server must not be able to bury the window under millions of items.
  if (lineCount > kMaxQueryLines) lineCount = kMaxQueryLines;
  // Without a count the service's first line is still there: an empty box
  // would send line 0, which no service has.
  if (lineCount <= 0) {
    lineCount = 1;
    log.AppendLog(Gbk("信息服务器没有给出查询线路数，使用线路1"));
  }
  for (int n = 1; n <= lineCount; ++n) window.AddLineItem(Gbk("   线路[ ") + IntToText(n) + " ]");
  window.SelectLineItem(SavedIndex(saved, kLineChoice, lineCount, 0));

  window.SetLabelText(WindowLabel::Announcement, app->NoticeText());

  for (const std::string& note : app->SettingsNotes()) log.AppendLog(note);
  log.AppendLogOnce(PlainHttpWarning(app->CurrentSettings()->queryServiceUrl));
  log.OpeningLinesWritten();
}

}  // namespace vk
