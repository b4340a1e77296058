#pragma once
// The embedded browser of the program: its persistent profile (cookies,
// sign-ins, cache, kept in a folder as a normal browser would), the ports the
// logic reads the browser through, and the feed of its cookies into the
// logic's cookie store.

#include <QString>
#include <memory>

class QWebEngineProfile;

namespace vk {

class App;
class BrowserCookieFeed;
class CookieStorePort;
class MainWindow;
class QtWindowTree;

class BrowserSession {
 public:
  // Puts the browser's window tree, documents and cookie store into app; until
  // a window is attached they find no browser and no cookies.
  explicit BrowserSession(App& app);
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // Gives the window's browser a page of the profile kept in storagePath
  // (made on the first call) and points the ports at the window.
  void Attach(MainWindow* window, const QString& storagePath);

  QWebEngineProfile* Profile() const { return profile_.get(); }

 private:
  std::shared_ptr<QtWindowTree> windows_;
  std::shared_ptr<CookieStorePort> cookies_;
  // Declared in this order so the feed goes before the profile it follows.
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<BrowserCookieFeed> feed_;
};

}  // namespace vk
