#include "platform/qt/browser/browser_cookie_feed.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>

#include "text/encoding.h"
#include "platform/qt/qt_text.h"

namespace vk {

BrowserCookie ToBrowserCookie(const QNetworkCookie& cookie) {
  BrowserCookie converted;
  // Cookie bytes are UTF-8 at most; texts of the logic are GBK.
  converted.name = Utf8ToGbk(cookie.name().toStdString());
  converted.value = Utf8ToGbk(cookie.value().toStdString());
  converted.domain = ToGbk(cookie.domain().toLower());
  converted.path = cookie.path().isEmpty() ? std::string("/") : ToGbk(cookie.path());
  converted.secure = cookie.isSecure();
  converted.httpOnly = cookie.isHttpOnly();
  if (!cookie.isSessionCookie()) converted.expiresAt = cookie.expirationDate().toSecsSinceEpoch();
  return converted;
}

BrowserCookieFeed::BrowserCookieFeed(QWebEngineCookieStore* source, std::shared_ptr<CookieStorePort> target)
    : target_(std::move(target)) {
  connect(source, &QWebEngineCookieStore::cookieAdded, this,
          [this](const QNetworkCookie& cookie) { target_->SetCookie(ToBrowserCookie(cookie)); });
  connect(source, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
    BrowserCookie gone = ToBrowserCookie(cookie);
    target_->RemoveCookie(gone.name, gone.domain, gone.path);
  });
  // The cookies kept from earlier runs (the user's sign-in) arrive as added ones.
  source->loadAllCookies();
}

}  // namespace vk
