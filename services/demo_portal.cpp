/*
 * Plays a regional portal for demos: it signs users in by session cookie, shows a query page and
 * answers two paged JSON endpoints with generated segments and overdue plates. The module function
 * hands its options and AddRoutes to the host, and AddRoutes builds one PortalState that the
 * stateful handlers share. A client signs in first, then posts a form to an endpoint, which
 * records the request, may serve a fault, checks the session and only then builds the page.
 * Options can turn chosen pages into errors or make the paging go round. The recorded raw requests
 * can be read back over HTTP.
 */
#include "demo_portal.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "demo_portal_data.h"

namespace vk::services {

namespace {

constexpr int kPageSize = 20;
// Recording stops at this count instead of dropping old entries, so a request's number under
// /demo/requests stays the same once given.
constexpr std::size_t kMaxRecorded = 1000;
constexpr const char* kSessionCookie = "JSESSIONID";
constexpr const char* kHtml = "text/html;charset=UTF-8";

// The settings are written in AddRoutes before any route is registered and only read afterwards,
// so they are read without the lock. The mutex guards sessions, recorded and random, which
// handlers change.
struct PortalState {
  std::uint64_t seed = 1;
  int segmentCount = 43;
  int overdueCount = 57;
  int failPage = 0;  // this page of either endpoint answers an error page; 0: none
  int busyPage = 0;  // this page answers JSON without a "content" array; 0: none
  int pageCycle = 0;  // pages asked for go round the first pageCycle pages, as if "page" were ignored; 0: off
  std::mutex mutex;
  // Signing in adds an entry and signing out removes it; no entry expires by age.
  std::set<std::string> sessions;
  std::vector<std::string> recorded;  // raw requests to the two endpoints, in order
  // Used for cookie values only and seeded differently on each run, apart from seed, which goes
  // into the generated data.
  std::mt19937_64 random{std::random_device{}()};
};

// Title and body go in as they are, without HTML escaping, so callers pass finished markup.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>" + title +
         "</title></head>\n<body>\n" + body + "</body></html>\n";
}

std::string SignInPage(const std::string& note) {
  return Page("用户登录 - 交通安全综合服务管理平台（演示）",
              "<h1>交通安全综合服务管理平台（演示）</h1>\n" + note +
                  "<form id=\"loginForm\" method=\"post\" action=\"/m/login\">\n"
                  "<label>用户名 <input id=\"username\" name=\"username\" value=\"\"></label>\n"
                  "<label>密码 <input id=\"password\" name=\"password\" type=\"password\" value=\"\"></label>\n"
                  "<button id=\"login\" type=\"submit\">登录</button>\n</form>\n");
}

std::string Options(const std::vector<PortalChoice>& choices) {
  std::string options;
  for (const PortalChoice& c : choices)
    options += std::string("<option value=\"") + c.code + "\">" + c.name + "</option>\n";
  return options;
}

// Built anew for each request, so the two date fields follow the current DemoDate values. The
// script reads data.list.content with subhd and tfrq, the names SegmentAnswer writes; renaming one
// there leaves this table empty or broken.
std::string ReleasePage() {
  return Page("号牌号码投放号段公告（演示）",
              "<h1>号牌号码投放号段公告</h1>\n<form id=\"queryForm\" onsubmit=\"return query(1)\">\n"
              "<label>管理部门 <select id=\"glbm\" name=\"glbm\">\n" + Options(kDemoOffices) + "</select></label>\n"
              "<label>号牌种类 <select id=\"hpzl\" name=\"hpzl\">\n" + Options(kDemoPlateKinds) + "</select></label>\n"
              "<label>投放日期 <input id=\"startTime\" name=\"startTime\" value=\"" + DemoDate(-30) + "\"></label>\n"
              "<label>至 <input id=\"endTime\" name=\"endTime\" value=\"" + DemoDate(0) + "\"></label>\n"
              "<button type=\"submit\">查询</button>\n</form>\n<table id=\"result\"></table>\n"
              "<script>\n"
              "function query(page) {\n"
              "  const f = document.getElementById('queryForm');\n"
              "  const body = 'page=' + page + '&glbm=' + f.glbm.value + '&hpzl=' + f.hpzl.value +\n"
              "    '&startTime=' + f.startTime.value + '&endTime=' + f.endTime.value;\n"
              "  fetch('/m/mvehxh/getTfhdList', {method: 'POST', body: body, headers: {\n"
              "    'Content-Type': 'application/x-www-form-urlencoded; charset=UTF-8',\n"
              "    'X-Requested-With': 'XMLHttpRequest'}})\n"
              "    .then(r => r.json()).then(j => {\n"
              "      document.getElementById('result').innerHTML = j.data.list.content\n"
              "        .map(s => '<tr><td>' + s.subhd + '</td><td>' + s.tfrq + '</td></tr>').join('');\n"
              "    });\n"
              "  return false;\n"
              "}\n</script>\n");
}

// "a=1&b=2" as it came: the program inserts its values without encoding.
std::map<std::string, std::string> FormFields(const std::string& body) {
  // A later field of the same name replaces the earlier one. "a=1&&b&c=x=y" gives a "1", b "" and
  // c "x=y": empty items are skipped, and only the first "=" splits.
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string item = body.substr(start, end - start);
    const std::size_t eq = item.find('=');
    if (!item.empty()) fields[item.substr(0, eq)] = eq == std::string::npos ? "" : item.substr(eq + 1);
    // Steps past the "&", or to body.size() + 1 after the last item, which is what ends the loop;
    // an empty body takes one pass and gives no fields.
    start = end + 1;
  }
  return fields;
}

std::string CookieValue(const httplib::Request& req, const std::string& name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t at = 0;
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    std::size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    const std::string item = header.substr(at, end - at);
    // Comparing with the "=" included keeps a cookie whose name merely begins with this one from
    // matching. The first match wins.
    if (item.starts_with(name + "=")) return item.substr(name.size() + 1);
    at = end;
  }
  return {};
}

// Takes the state's mutex, which is not recursive, so a caller must not hold it already.
bool SignedIn(PortalState& state, const httplib::Request& req) {
  const std::string session = CookieValue(req, kSessionCookie);
  std::lock_guard lock(state.mutex);
  return !session.empty() && state.sessions.contains(session);
}

void SignIn(PortalState& state, const httplib::Request& req, httplib::Response& res) {
  std::string user = req.get_param_value("username");
  // The library's parsed parameters come first; the raw body is tried when they hold no name, as
  // when the form came with another content type.
  if (user.empty()) user = FormFields(req.body)["username"];
  if (user.empty()) {
    res.set_content(SignInPage("<p class=\"error\">请输入用户名</p>\n"), kHtml);
    return;
  }
  // Room for the closing NUL: two 64-bit numbers of 16 hex digits make 32 characters, and the
  // route has 8.
  char session[33], route[9];
  {
    // Drawing a number changes the shared generator, so the draws need the lock as much as the
    // insert does.
    std::lock_guard lock(state.mutex);
    std::snprintf(session, sizeof session, "%016llX%016llX", (unsigned long long)state.random(),
                  (unsigned long long)state.random());
    std::snprintf(route, sizeof route, "%08X", unsigned(state.random()));
    state.sessions.insert(session);
  }
  res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session + "; Path=/; HttpOnly");
  // set_header adds a header and does not replace one of the same name, so both cookies are sent.
  res.set_header("Set-Cookie", std::string("route=") + route + "; Path=/");
  res.set_redirect("/views/vehxhhdpub.html");
}

// Page `page` of items, each made into a JSON object by item.
template <typename T, typename Make>
nlohmann::ordered_json PageContent(const std::vector<T>& items, int page, Make make) {
  nlohmann::ordered_json content = nlohmann::ordered_json::array();
  // For 43 items, page 3 runs i from 40 to 42 and numbers them 41 to 43; page 4 would start at 60
  // and stays empty, as does a page below 1. The products are 64-bit because 20 times a large page
  // number overflows an int.
  for (long long i = (long long)(page - 1) * kPageSize; page >= 1 && i < (long long)items.size() && i < (long long)page * kPageSize; ++i)
    content.push_back(make(items[std::size_t(i)], i + 1));
  return content;
}

std::string OfficeName(const std::string& glbm) {
  for (const PortalChoice& office : kDemoOffices)
    if (glbm == office.code) return office.name;
  return "";
}

// The form is not const because form[...] inserts a missing field as empty text, which then also
// appears in the answer. The full list is generated for each request and one page is cut from it.
nlohmann::ordered_json SegmentAnswer(const PortalState& state, std::map<std::string, std::string>& form, int page) {
  const std::vector<DemoSegment> segments = DemoSegments(state.seed, state.segmentCount, form["glbm"], form["hpzl"],
                                                         form["startTime"], form["endTime"]);
  nlohmann::ordered_json list;
  list["totalCount"] = segments.size();
  list["pageNo"] = page;
  list["pageSize"] = kPageSize;
  // Rounds up: 43 segments give (43 + 19) / 20 = 3 pages, and none give 0.
  list["totalPages"] = (segments.size() + kPageSize - 1) / kPageSize;
  list["content"] = PageContent(segments, page, [&form](const DemoSegment& s, long long number) {
    return nlohmann::ordered_json{{"xh", number}, {"glbm", form["glbm"]}, {"hpzl", form["hpzl"]},
                                  {"subhd", s.subhd}, {"tfrq", s.tfrq}, {"hdsl", 100}, {"zt", "1"}};
  });
  return {{"code", 200}, {"message", "查询成功"}, {"data", {{"glbmmc", OfficeName(form["glbm"])}, {"list", list}}}};
}

// Unlike the segment answer, the content sits directly under data, with no list level and no
// totalPages, so a reader needs a different path for each endpoint.
nlohmann::ordered_json OverdueAnswer(const PortalState& state, std::map<std::string, std::string>& form, int page) {
  const std::vector<std::string> plates = DemoOverduePlates(state.seed, state.overdueCount, state.segmentCount, form["glbm"], form["hpzl"]);
  nlohmann::ordered_json data;
  data["totalCount"] = std::to_string(plates.size());  // numeric text, as some portals answer
  data["pageNo"] = page;
  data["pageSize"] = kPageSize;
  data["content"] = PageContent(plates, page, [&form](const std::string& plate, long long number) {
    return nlohmann::ordered_json{{"xh", number}, {"hphm", plate}, {"hpzl", form["hpzl"]},
                                  {"glbm", form["glbm"]}, {"yqrq", DemoDate(-1)}, {"zt", "E"}};
  });
  return {{"code", 200}, {"message", "查询成功"}, {"data", data}};
}

using Answer = nlohmann::ordered_json (*)(const PortalState&, std::map<std::string, std::string>&, int);

// One of the JSON endpoints: recorded, then the fault --fault-mix draws, a sign-in page without a
// session, the error page for --portal-fail-page, a JSON answer without data
// for --portal-busy-page, else the page asked for.
// Every answer moves the cookie "pageMark"; the first page deletes "route".
void AddEndpoint(StandIn& standIn, const std::shared_ptr<PortalState>& state, const std::string& path, Answer answer) {
  // The handler keeps its own share of the state but only a reference to standIn, which must
  // therefore outlive it.
  standIn.Post(path, [&standIn, state, answer](const httplib::Request& req, httplib::Response& res) {
    {
      // Recorded before any check, so faulted and signed-out requests count too. The inner block
      // frees the mutex before SignedIn locks it again.
      std::lock_guard lock(state->mutex);
      if (state->recorded.size() < kMaxRecorded) state->recorded.push_back(StandIn::RawRequest());
    }
    if (standIn.ServeMixedFault(req.body, req, res)) return;
    if (!SignedIn(*state, req)) {
      res.set_content(SignInPage("<p class=\"error\">登录已失效，请重新登录</p>\n"), kHtml);
      return;
    }
    std::map<std::string, std::string> form = FormFields(req.body);
    // A missing or non-numeric page reads as 0, which gives an empty content array further down.
    int page = std::atoi(form["page"].c_str());
    // With a cycle of 3, page 4 becomes (4 - 1) % 3 + 1 = 1. This comes before the fail and busy
    // checks, so they compare the reduced number: a fail page of 5 is then never reached.
    if (state->pageCycle > 0 && page >= 1) page = (page - 1) % state->pageCycle + 1;
    // The test against 0 keeps a request without a page from matching the "none" setting. When
    // both options name the same page, this one wins over the busy page.
    if (state->failPage != 0 && page == state->failPage) {
      res.status = 502;
      res.set_content(Page("502 Bad Gateway", "<h1>系统繁忙，请稍后再试</h1>\n"), kHtml);
      return;
    }
    if (state->busyPage != 0 && page == state->busyPage) {
      // The HTTP status stays a success here; only the code in the JSON tells of the failure.
      res.set_content(R"({"code":500,"message":"系统繁忙，请稍后再试","data":null})", "application/json;charset=UTF-8");
      return;
    }
    res.set_header("Set-Cookie", "pageMark=" + std::to_string(page) + "; Path=/");
    // Max-Age=0 makes the client drop the route cookie from sign-in; the path has to be the same
    // "/" for it to be that cookie.
    if (page == 1) res.set_header("Set-Cookie", "route=deleted; Path=/; Max-Age=0");
    res.set_content(answer(*state, form, page).dump(), "application/json;charset=UTF-8");
  });
}

void AddRoutes(StandIn& standIn, const ServiceOptions& options) {
  auto state = std::make_shared<PortalState>();
  // These fallbacks repeat the defaults in PortalState and in the option texts below, so a change
  // belongs in all three places.
  state->seed = static_cast<std::uint64_t>(options.Number("portal-seed", 1));
  state->segmentCount = static_cast<int>(options.Number("portal-segments", 43));
  state->overdueCount = static_cast<int>(options.Number("portal-overdue", 57));
  state->failPage = static_cast<int>(options.Number("portal-fail-page", 0));
  state->busyPage = static_cast<int>(options.Number("portal-busy-page", 0));
  state->pageCycle = static_cast<int>(options.Number("portal-page-cycle", 0));

  standIn.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/views/vehxhhdpub.html"); });
  standIn.Get("/login.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(SignInPage(""), kHtml);
  });
  standIn.AnyMethod("/m/login", [state](const httplib::Request& req, httplib::Response& res) { SignIn(*state, req, res); });
  standIn.Get("/m/logout", [state](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(state->mutex);
      // Erasing an unknown or empty session does nothing, so signing out twice is harmless.
      state->sessions.erase(CookieValue(req, kSessionCookie));
    }
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=deleted; Path=/; Max-Age=0; HttpOnly");
    res.set_redirect("/login.html");
  });
  standIn.Get("/views/vehxhhdpub\\.html", [state](const httplib::Request& req, httplib::Response& res) {
    // Without a session the sign-in form comes under this same address, not as a redirect.
    res.set_content(SignedIn(*state, req) ? ReleasePage() : SignInPage(""), kHtml);
  });
  AddEndpoint(standIn, state, "/m/mvehxh/getTfhdList", SegmentAnswer);
  AddEndpoint(standIn, state, "/m/mvehxh/getDiscardList", OverdueAnswer);

  // What the endpoints received: the count, then each request by its 0-based number.
  standIn.Get("/demo/requests", [state](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(state->mutex);
    res.set_content(std::to_string(state->recorded.size()), "text/plain");
  });
  standIn.Get(R"(/demo/requests/(\d+))", [state](const httplib::Request& req, httplib::Response& res) {
    const std::size_t n = std::stoul(req.matches[1].str());
    // Held while the text is read, since a request being recorded meanwhile may move the vector's
    // elements.
    std::lock_guard lock(state->mutex);
    if (n >= state->recorded.size()) {
      res.status = 404;
      return;
    }
    res.set_content(state->recorded[n], "application/octet-stream");
  });
}

}  // namespace

// Only describes the module; the routes come into being when AddRoutes is called. The option names
// must match the strings AddRoutes looks up.
ServiceModule DemoPortalModule() {
  return {
      "demo regional portal",
      {
          {"portal-seed", "N", "seed of the generated segments and plates (default 1)", false, true, 0, 1LL << 62},
          {"portal-segments", "N", "released segments per query (default 43)", false, true, 0, 1000000},
          {"portal-overdue", "N", "overdue plates per office and kind (default 57)", false, true, 0, 1000000},
          {"portal-fail-page", "N", "this page of either endpoint answers an HTML error page (default 0: none)", false,
           true, 0, 1000000},
          {"portal-busy-page", "N", "this page answers JSON without data (\"系统繁忙\"; default 0: none)", false, true, 0,
           1000000},
          {"portal-page-cycle", "N",
           "page n is answered as page (n-1) mod N + 1, a portal that pages wrong (1: always page 1; default 0: off)",
           false, true, 0, 1000000},
      },
      AddRoutes,
  };
}

}  // namespace vk::services
