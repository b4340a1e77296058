#pragma once
// Keeps a cookie store of the logic up to date with the embedded browser's own
// cookie store: every cookie the browser sets (HttpOnly ones included) or
// drops, from the ones it loaded from disk at start to the ones pages set.

#include <QObject>
#include <memory>

#include "ports/cookie_store_port.h"

class QNetworkCookie;
class QWebEngineCookieStore;

namespace vk {

// The cookie as the logic keeps it (GBK texts, host without port).
BrowserCookie ToBrowserCookie(const QNetworkCookie& cookie);

class BrowserCookieFeed : public QObject {
  Q_OBJECT
 public:
  // Starts following source; it must outlive the feed.
  BrowserCookieFeed(QWebEngineCookieStore* source, std::shared_ptr<CookieStorePort> target);

 private:
  std::shared_ptr<CookieStorePort> target_;
};

}  // namespace vk
