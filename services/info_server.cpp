/*
 * Serves two fixed texts whose content is settled once, when the routes are added, so requests
 * only send back prepared strings. The module hands its option list and AddRoutes to the caller,
 * which has to parse the options before it adds the routes.
 */
#include "info_server.h"

#include <cstdio>

#include "text/encoding.h"
#include "platform/posix/files.h"

namespace vk::services {

namespace {

// UTF-8 here; the answer carries it in GBK.
constexpr const char* kDefaultAnnouncement = "欢迎使用Velkarin查号软件！查询结果仅供参考。";
constexpr const char* kDefaultLineCount = "3";

void AddRoutes(StandIn& standIn, const ServiceOptions& options) {
  std::string announcementUtf8 = options.Text("info-text", kDefaultAnnouncement);
  if (options.Has("info-text-file")) {
    // The file wins over --info-text. Clearing first keeps a failed read from falling back to that
    // text or the default.
    announcementUtf8.clear();
    if (!ReadWholeFile(options.Text("info-text-file"), announcementUtf8)) std::fprintf(stderr, "velkarin-services: cannot read --info-text-file; serving an empty announcement\n");
  }
  // The handlers capture copies of these strings because they run after this function has
  // returned.
  const std::string announcement = Utf8ToGbk(announcementUtf8);
  const std::string lineCount = options.Text("info-lines", kDefaultLineCount);

  // The announcement, as GBK text.
  standIn.Get(R"(/GetText\.php)", [announcement](const httplib::Request&, httplib::Response& res) {
    res.set_content(announcement, "text/html; charset=GBK");
  });
  // The number of query lines, as decimal text.
  standIn.Get(R"(/GetLine\.php)", [lineCount](const httplib::Request&, httplib::Response& res) {
    res.set_content(lineCount, "text/html; charset=GBK");
  });
}

}  // namespace

ServiceModule InfoServerModule() {
  return {
      "information server",
      {
          {"info-text", "TEXT", "announcement of /GetText.php (UTF-8; served in GBK)"},
          {"info-text-file", "FILE", "read the announcement from a UTF-8 file instead"},
          {"info-lines", "TEXT", "answer of /GetLine.php, as given (default 3)"},
      },
      AddRoutes,
  };
}

}  // namespace vk::services
