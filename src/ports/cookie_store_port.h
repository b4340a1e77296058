#pragma once
// The embedded browser's cookie store as the logic sees it. The browser front
// end keeps it up to date (every cookie the browser sets or drops); the
// collectors read from it the cookies of the portal the user signed in to.
// Callable from any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace vk {

struct BrowserCookie {
  std::string name;
  std::string value;
  // Host name, lower case, no port. A leading "." makes it a domain cookie
  // (sent to that host and every host below it); without it the cookie goes
  // to exactly that host.
  std::string domain;
  std::string path = "/";
  bool secure = false;    // only over https
  bool httpOnly = false;  // hidden from page scripts
  // Seconds since 1970-01-01 UTC; none: a session cookie.
  std::optional<std::int64_t> expiresAt;
};

class CookieStorePort {
 public:
  virtual ~CookieStorePort() = default;

  // Adds the cookie, replacing one with the same name, domain and path. A
  // cookie whose expiry has passed removes that one instead.
  virtual void SetCookie(const BrowserCookie& cookie) = 0;
  virtual void RemoveCookie(const std::string& name, const std::string& domain, const std::string& path) = 0;
  virtual void RemoveAllCookies() = 0;

  // The cookies the browser would send with a request to url, as
  // "name=value; name=value" (longer paths first, then older cookies first);
  // HttpOnly cookies only when includeHttpOnly. Empty when there are none.
  virtual std::string CookieHeaderFor(const std::string& url, bool includeHttpOnly) = 0;
};

}  // namespace vk
