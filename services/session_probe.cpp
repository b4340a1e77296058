#include "session_probe.h"

#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace vk::services {

namespace {

constexpr const char* kCookieName = "probe-session";

struct Visits {
  std::mutex mutex;
  std::vector<std::string> cookies;  // what each visit's Cookie line held, "-" for none
};

std::string NewSessionId() {
  std::random_device random;
  std::string id;
  for (int i = 0; i < 4; ++i) id += std::to_string(random());
  return id;
}

void AddRoutes(StandIn& standIn, const ServiceOptions& options) {
  if (!options.Has("session-probe")) return;
  const std::string page = options.Text("session-probe-page", "/views/vehxhhdpub.html");
  auto visits = std::make_shared<Visits>();

  standIn.Get(page, [visits](const httplib::Request& req, httplib::Response& res) {
    const std::string cookie = req.get_header_value("Cookie");
    {
      std::lock_guard lock(visits->mutex);
      visits->cookies.push_back(cookie.empty() ? "-" : cookie);
    }
    if (cookie.find(std::string(kCookieName) + "=") == std::string::npos) {
      // No expiry: a session cookie, which only a profile that forces
      // persistent cookies keeps past the end of the program.
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + NewSessionId() + "; Path=/; HttpOnly");
      res.set_content("<html><body>signed in</body></html>", "text/html");
    } else {
      res.set_content("<html><body>welcome back</body></html>", "text/html");
    }
  });

  // One line per visit of the page, in order.
  standIn.Get("/session-probe/visits", [visits](const httplib::Request&, httplib::Response& res) {
    std::string text;
    std::lock_guard lock(visits->mutex);
    for (const std::string& cookie : visits->cookies) text += cookie + "\n";
    res.set_content(text, "text/plain");
  });
}

}  // namespace

ServiceModule SessionProbeModule() {
  return {
      "session probe",
      {{"session-probe", "", "sign visitors of a page in with an HttpOnly session cookie; list the visits at /session-probe/visits"},
       {"session-probe-page", "PATH", "the page that signs in (default /views/vehxhhdpub.html)"}},
      AddRoutes,
  };
}

}  // namespace vk::services
