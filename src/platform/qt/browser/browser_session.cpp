#include "platform/qt/browser/browser_session.h"

#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app/app.h"
#include "platform/qt/browser/browser_cookie_feed.h"
#include "platform/qt/browser/browser_documents.h"
#include "platform/qt/browser/browser_frame.h"
#include "platform/qt/browser/browser_window_tree.h"
#include "platform/qt/window/main_window.h"
#include "web/memory_cookie_store.h"

namespace vk {

namespace {

QWebEngineProfile* NewPersistentProfile(const QString& storagePath) {
  auto* profile = new QWebEngineProfile(QStringLiteral("velkarin"));
  profile->setPersistentStoragePath(storagePath);
  profile->setCachePath(storagePath + QStringLiteral("/cache"));
  profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  // Session cookies too: a portal's sign-in usually is one, and the user
  // expects to stay signed in after the program is started again.
  profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  return profile;
}

}  // namespace

BrowserSession::BrowserSession(App& app) {
  auto answers = std::make_shared<SnapshotAnswers>();
  windows_ = std::make_shared<QtWindowTree>(answers);
  cookies_ = std::make_shared<MemoryCookieStore>();
  app.SetBrowser({windows_, std::make_shared<QtDocuments>(answers), cookies_});
}

BrowserSession::~BrowserSession() = default;

void BrowserSession::Attach(MainWindow* window, const QString& storagePath) {
  if (!profile_) {
    profile_.reset(NewPersistentProfile(storagePath));
    feed_ = std::make_unique<BrowserCookieFeed>(profile_->cookieStore(), cookies_);
  }
  // The page belongs to the view and goes with the window, before the profile.
  window->BrowserArea()->OpenView(profile_.get());
  windows_->Bind(window);
}

}  // namespace vk
