#pragma once
// A cookie store kept in memory, with the sending rules of browsers (domain,
// path, secure, expiry). The browser front end feeds one from the embedded
// browser; tests use it directly.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ports/cookie_store_port.h"

namespace vk {

class MemoryCookieStore : public CookieStorePort {
 public:
  // Seconds since 1970-01-01 UTC.
  using Clock = std::function<std::int64_t()>;

  MemoryCookieStore();  // the system clock
  explicit MemoryCookieStore(Clock clock);

  void SetCookie(const BrowserCookie& cookie) override;
  void RemoveCookie(const std::string& name, const std::string& domain, const std::string& path) override;
  void RemoveAllCookies() override;
  std::string CookieHeaderFor(const std::string& url, bool includeHttpOnly) override;

  std::size_t Size();

 private:
  struct Entry {
    BrowserCookie cookie;
    std::uint64_t order;  // creation order; a replaced cookie keeps its place
  };

  Clock clock_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace vk
