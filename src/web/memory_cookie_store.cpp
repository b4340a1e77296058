/*
 * Keeps cookies in one vector and builds the cookie header text for a URL from it. Name, domain
 * and path together identify a cookie, so SetCookie replaces or drops the matching entry and
 * otherwise appends one with the next order number. CookieHeaderFor purges expired entries,
 * filters the rest, then sorts and joins them. One mutex guards the entries and the counter; the
 * clock runs while it is held, so a custom clock must not call back into the store.
 */
#include "web/memory_cookie_store.h"

#include <algorithm>
#include <chrono>

#include "text/text_routines.h"
#include "web/url_utils.h"

namespace vk {

namespace {

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Domains compare without regard to ASCII case, but name and path must be identical: "/A" and "/a"
// make two cookies.
bool SameCookie(const BrowserCookie& a, const std::string& name, const std::string& domain, const std::string& path) {
  return a.name == name && LowerAsciiGbk(a.domain) == LowerAsciiGbk(domain) && a.path == path;
}

bool DomainMatches(const std::string& cookieDomain, const std::string& host) {
  const std::string domain = LowerAsciiGbk(cookieDomain);
  if (domain.empty()) return false;
  // Without a leading dot the cookie belongs to that one host, not to hosts below it.
  if (domain.front() != '.') return host == domain;
  // ".example.com" covers example.com and every host below it.
  return host == std::string_view(domain).substr(1) || (host.size() > domain.size() && host.ends_with(domain));
}

// RFC 6265 section 5.1.4.
bool PathMatches(const std::string& cookiePath, std::string_view requestPath) {
  if (cookiePath.empty() || requestPath == cookiePath) return true;
  if (!requestPath.starts_with(cookiePath)) return false;
  // Cookie path "/docs" matches "/docs/a", whose byte 5 is "/", but not "/docsearch", which has
  // "e" there. The index is in range because the request path is longer by now.
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The path of url without query and fragment.
std::string RequestPath(const std::string& url) {
  std::string path = UrlPath(url);
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() ? "/" : path;
}

}  // namespace

MemoryCookieStore::MemoryCookieStore() : MemoryCookieStore(SystemSeconds) {}

MemoryCookieStore::MemoryCookieStore(Clock clock) : clock_(std::move(clock)) {}

void MemoryCookieStore::SetCookie(const BrowserCookie& cookie) {
  std::lock_guard lock(mutex_);
  // An expiry at or before now turns the call into a removal.
  const bool expired = cookie.expiresAt && *cookie.expiresAt <= clock_();
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return SameCookie(e.cookie, cookie.name, cookie.domain, cookie.path); });
  if (expired) {
    if (it != entries_.end()) entries_.erase(it);
  } else if (it != entries_.end()) {
    it->cookie = cookie;
  } else {
    entries_.push_back({cookie, nextOrder_++});
  }
}

void MemoryCookieStore::RemoveCookie(const std::string& name, const std::string& domain, const std::string& path) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return SameCookie(e.cookie, name, domain, path); });
}

void MemoryCookieStore::RemoveAllCookies() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// Can include expired cookies, as CookieHeaderFor is what sweeps them out.
std::size_t MemoryCookieStore::Size() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::string MemoryCookieStore::CookieHeaderFor(const std::string& url, bool includeHttpOnly) {
  const std::string host = UrlHost(url);
  const std::string path = RequestPath(url);
  const bool secure = LowerAsciiGbk(url).starts_with("https://");

  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_();
  std::erase_if(entries_, [&](const Entry& e) { return e.cookie.expiresAt && *e.cookie.expiresAt <= now; });

  // These pointers stay valid because entries_ is not changed again before the lock is released.
  std::vector<const Entry*> chosen;
  for (const Entry& e : entries_) {
    const BrowserCookie& c = e.cookie;
    if ((c.secure && !secure) || (c.httpOnly && !includeHttpOnly)) continue;
    if (DomainMatches(c.domain, host) && PathMatches(c.path, path)) chosen.push_back(&e);
  }
  // Longer paths go first, so "/a/b" precedes "/"; equal lengths go by creation order.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Entry* a, const Entry* b) {
    if (a->cookie.path.size() != b->cookie.path.size()) return a->cookie.path.size() > b->cookie.path.size();
    return a->order < b->order;
  });

  std::string header;
  for (const Entry* e : chosen) {
    if (!header.empty()) header += "; ";
    // A cookie without a name is sent as its bare value, as browsers do.
    header += e->cookie.name.empty() ? e->cookie.value : e->cookie.name + "=" + e->cookie.value;
  }
  return header;
}

}  // namespace vk
