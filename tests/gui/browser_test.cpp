// The embedded browser as the collectors and the user meet it: "跳转该地区"
// opens the release page, the page layer reads the portal's form (in the top
// document and in nested frames) from a real Chromium page, the browser's
// cookies reach the logic (HttpOnly ones included), the navigation bar works,
// and a hung or crashed page renderer never holds the program up.
//
// Pages come from loopback servers started by the test: one for the portal,
// one for a frame of another origin.

#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "text/encoding.h"
#include "text/text_routines.h"
#include "gui_test_support.h"
#include "fakes/freed_port.h"
#include "page/browser_page.h"
#include "platform/qt/browser/browser_frame.h"
#include "platform/qt/browser/browser_load_failures.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/qt_front_end.h"
#include "web/cookie_text.h"

using namespace vk;
using vk::test::Named;
using vk::test::RunInPage;

namespace {


// The portal's release page: the form the collectors read, as the portal
// shows it before the user changes anything.
const char* const kReleasePage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>号段公布</title></head><body>
<form>
  <select id="glbm" name="glbm">
    <option value="440100">广州市车管所</option>
    <option value="440300" selected>深圳市车管所</option>
    <option value="440400">珠海市车管所</option>
  </select>
  <select id="hpzl" name="hpzl">
    <option value="02">小型汽车</option>
    <option value="01">大型汽车</option>
  </select>
  <input id="startTime" name="startTime" value="2019-05-01">
  <input id="endTime" name="endTime" value="">
</form>
<script>document.cookie = "visible=yes; path=/";</script>
</body></html>)";

// A page with frames A (holding A1, which holds the form), C (another
// origin) and B. %1 is the other origin's base URL.
const char* const kFramesPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>top</title></head><body>
<iframe src="/frame-a.html"></iframe><iframe src="%1/frame-c.html"></iframe><iframe src="/frame-b.html"></iframe>
</body></html>)";

const char* const kFrameA = R"(<!DOCTYPE html><html><head><title>A</title></head><body>
<iframe src="/views/vehxhhdpub.html" name="a1"></iframe></body></html>)";
const char* const kFrameB = R"(<!DOCTYPE html><html><head><title>B</title></head><body>
<input id="inB" value="from B"></body></html>)";
const char* const kFrameC = R"(<!DOCTYPE html><html><head><title>C</title></head><body>
<input id="inC" value="from C"></body></html>)";

// A loopback HTTP server on a port of its own, serving until destroyed.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Server& Routes() { return server_; }
  bool Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return true;
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

void ServePage(httplib::Response& response, const std::string& html) {
  response.set_header("Cache-Control", "no-store");
  response.set_content(html, "text/html; charset=utf-8");
}

// The collectors' reads of the four form fields, exactly as they make them.
struct FormValues {
  std::string glbm, hpzl, startTime, endTime;
};

std::string SelectedOptionValue(BrowserPage& page, const char* query) {
  DispatchRef list;
  if (!page.FindSelect(query, list)) return {};
  int selected = BrowserPage::GetSelectedIndex(list);
  return BrowserPage::GetOptionValue(list, IntToText(selected + 1));
}

FormValues ReadForm(BrowserPage& page) {
  FormValues form;
  form.glbm = SelectedOptionValue(page, "id=glbm");
  form.hpzl = SelectedOptionValue(page, "id=hpzl");
  form.startTime = page.ReadValue("id=startTime");
  form.endTime = page.ReadValue("id=endTime");
  return form;
}

}  // namespace

class BrowserTest : public QObject {
  Q_OBJECT

 private:
  vk::test::TestWindow testWindow_;
  LoopbackServer portal_, otherOrigin_;
  std::mutex slowMutex_;
  std::condition_variable slowReleased_;
  bool slowPageMayAnswer_ = false;
  QPointer<MainWindow> window_;

  App& TheApp() { return testWindow_.TheApp(); }
  QWebEngineView* View() { return window_->Browser(); }
  BrowserFrame* Frame() { return Named<BrowserFrame>(window_, "互联网浏览器1"); }

  std::unique_ptr<BrowserPage> NewPage() {
    return BrowserPage::Create(*TheApp().Browser().windows, *TheApp().Browser().documents);
  }

  // Loads url in the embedded browser and waits for the page to finish.
  bool Load(const std::string& url) {
    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    View()->setUrl(QUrl(QString::fromStdString(url)));
    return finished.wait(20000) && finished.first().first().toBool();
  }

  void ServeRoutes() {
    httplib::Server& routes = portal_.Routes();
    routes.Get("/views/vehxhhdpub.html", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "JSESSIONID=signed-in-7; Path=/; HttpOnly");
      ServePage(response, kReleasePage);
    });
    std::string framesPage = QString::fromUtf8(kFramesPage).arg(QString::fromStdString(otherOrigin_.Base())).toStdString();
    routes.Get("/frames.html", [framesPage](const httplib::Request&, httplib::Response& r) { ServePage(r, framesPage); });
    routes.Get("/frame-a.html", [](const httplib::Request&, httplib::Response& r) { ServePage(r, kFrameA); });
    routes.Get("/frame-b.html", [](const httplib::Request&, httplib::Response& r) { ServePage(r, kFrameB); });
    // Answers only once the test lets it, so the page stays loading meanwhile.
    routes.Get("/slow.html", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock lock(slowMutex_);
      slowReleased_.wait_for(lock, std::chrono::seconds(60), [this] { return slowPageMayAnswer_; });
      ServePage(r, "<!DOCTYPE html><title>slow</title><p>done</p>");
    });
    // Two cookies whose text together passes 3000 bytes.
    routes.Get("/big-cookies.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Set-Cookie", "big1=" + std::string(2000, 'a') + "; Path=/");
      r.set_header("Set-Cookie", "big2=" + std::string(2000, 'b') + "; Path=/; HttpOnly");
      ServePage(r, "<!DOCTYPE html><title>big</title>");
    });
    otherOrigin_.Routes().Get("/frame-c.html", [](const httplib::Request&, httplib::Response& r) { ServePage(r, kFrameC); });
  }

 private slots:
  void initTestCase() {
    QVERIFY(portal_.Start());
    QVERIFY(otherOrigin_.Start());
    ServeRoutes();

    // Once the loader has filled the region box and the portal list, the
    // first region's portal becomes ours.
    // With a notice, so the announcement shows over the browser until "跳转该地区".
    QVERIFY(testWindow_.Open([](QtFrontEnd& frontEnd) { frontEnd.GetApp()->SetNoticeText(Gbk("今日公告")); }));
    window_ = testWindow_.Window();
    TheApp().Portals().Replace({portal_.Base()});
    QCOMPARE(window_->RegionBox()->currentIndex(), 0);
  }

  void cleanupTestCase() {
    testWindow_.Close();
  }

  void theProfileIsPersistentAndKeptInItsFolder() {
    // The view waits hidden for its page while the window first paints; once
    // the window is open it shows the program's own profile's page.
    QVERIFY(View()->isVisible());
    QWebEngineProfile* profile = View()->page()->profile();
    QVERIFY(!profile->isOffTheRecord());
    QCOMPARE(profile->persistentStoragePath(), testWindow_.ProfileFolder());
    QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
  }

  void openRegionPortalShowsTheReleasePageAndTheFormIsRead() {
    QGroupBox* announcement = window_->AnnouncementGroup();
    QTRY_VERIFY(announcement->isVisible());
    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    QTest::mouseClick(Named<QPushButton>(window_, "按钮1"), Qt::LeftButton);
    QVERIFY(!announcement->isVisible());
    QVERIFY(finished.wait(20000));
    QCOMPARE(View()->url().toString(), QString::fromStdString(portal_.Base() + "/views/vehxhhdpub.html"));
    QCOMPARE(View()->title(), QString::fromUtf8("号段公布"));

    // The user picks a plate kind and an end date in the portal's own form.
    RunInPage(View(), QStringLiteral("document.getElementById('hpzl').selectedIndex = 1;"
                                     "document.getElementById('endTime').value = '2019-05-31';"));

    auto page = NewPage();
    QVERIFY(page->BindToWindow(TheApp().Browser().windows->BrowserControl()));
    FormValues form = ReadForm(*page);
    qInfo("form read: glbm=%s hpzl=%s startTime=%s endTime=%s", form.glbm.c_str(), form.hpzl.c_str(),
          form.startTime.c_str(), form.endTime.c_str());
    QCOMPARE(QString::fromStdString(form.glbm), QStringLiteral("440300"));
    QCOMPARE(QString::fromStdString(form.hpzl), QStringLiteral("01"));
    QCOMPARE(QString::fromStdString(form.startTime), QStringLiteral("2019-05-01"));
    QCOMPARE(QString::fromStdString(form.endTime), QStringLiteral("2019-05-31"));
    // An option found by its text, as the page shows it.
    DispatchRef list;
    QVERIFY(page->FindSelect("id=glbm", list));
    QCOMPARE(QString::fromStdString(BrowserPage::GetOptionValue(list, Gbk("珠海市车管所"))), QStringLiteral("440400"));

    vk::test::SaveScreenshot(window_, QStringLiteral("browser_release_page"));
  }

  void theBrowsersCookiesReachTheLogicHttpOnlyIncluded() {
    QVERIFY(Load(portal_.Base() + "/views/vehxhhdpub.html"));
    CookieStorePort& cookies = *TheApp().Browser().cookies;
    QTRY_VERIFY_WITH_TIMEOUT(FindText(ReadBrowserCookies(cookies, portal_.Base()), "JSESSIONID=signed-in-7") > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(FindText(ReadBrowserCookies(cookies, portal_.Base() + "/"), "visible=yes") > 0, 10000);
    // The flag came along: a read without HttpOnly cookies lacks the session.
    QVERIFY(FindText(cookies.CookieHeaderFor(portal_.Base(), false), "JSESSIONID") < 0);
    QVERIFY(FindText(cookies.CookieHeaderFor(portal_.Base(), false), "visible=yes") > 0);
    // Cookie texts of any length come through whole.
    QVERIFY(Load(portal_.Base() + "/big-cookies.html"));
    QTRY_VERIFY_WITH_TIMEOUT(ReadBrowserCookies(cookies, portal_.Base()).size() > 4000, 10000);
    std::string all = ReadBrowserCookies(cookies, portal_.Base());
    QVERIFY(FindText(all, "big1=" + std::string(2000, 'a')) > 0);
    QVERIFY(FindText(all, "big2=" + std::string(2000, 'b')) > 0);
    // Another host gets none of them.
    QCOMPARE(QString::fromStdString(ReadBrowserCookies(cookies, "http://localhost:1")), QString());
  }

  void framesAreListedInTheirOrderAndTheFormIsFoundInANestedFrame() {
    QVERIFY(Load(portal_.Base() + "/frames.html"));
    auto page = NewPage();
    QVERIFY(page->BindToWindow(TheApp().Browser().windows->BrowserControl()));
    DocumentList documents;
    QCOMPARE(page->CollectDocuments(documents), 5);
    QStringList titles;
    for (const DispatchRef& d : documents) titles << QString::fromStdString(GbkToUtf8(d.GetText("title")));
    // C belongs to another origin: its frame window stands in for it.
    QCOMPARE(titles, (QStringList{"top", QString::fromUtf8("号段公布"), "A", "", "B"}));

    FormValues form = ReadForm(*page);
    QCOMPARE(QString::fromStdString(form.glbm), QStringLiteral("440300"));
    QCOMPARE(QString::fromStdString(form.hpzl), QStringLiteral("02"));
    QCOMPARE(QString::fromStdString(form.startTime), QStringLiteral("2019-05-01"));
    QCOMPARE(QString::fromStdString(form.endTime), QString());
    QCOMPARE(QString::fromStdString(page->ReadValue("id=inB")), QStringLiteral("from B"));
    QCOMPARE(QString::fromStdString(page->ReadValue("id=inC")), QString());
  }

  void theNavigationBarGoesBackAndForwardAndShowsLoading() {
    BrowserFrame* frame = Frame();
    QVERIFY(frame);
    QCOMPARE(QRect(frame->mapTo(Named<QWidget>(window_, "选择夹2"), QPoint(0, 0)), frame->size()),
             QRect(3, 74, 464, 480));
    QCOMPARE(View()->width(), 464);
    QCOMPARE(View()->mapTo(frame, QPoint(0, 0)).y() + View()->height(), 480);

    QVERIFY(Load(portal_.Base() + "/views/vehxhhdpub.html"));
    QVERIFY(Load(portal_.Base() + "/frame-b.html"));
    QVERIFY(Named<QToolButton>(frame, "浏览器后退")->isEnabled());
    QVERIFY(!Named<QToolButton>(frame, "浏览器前进")->isEnabled());
    QVERIFY(Named<QLabel>(frame, "浏览器地址")->toolTip().endsWith("/frame-b.html"));

    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    QTest::mouseClick(Named<QToolButton>(frame, "浏览器后退"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(View()->url().path(), QStringLiteral("/views/vehxhhdpub.html"));
    QVERIFY(Named<QToolButton>(frame, "浏览器前进")->isEnabled());
    QTest::mouseClick(Named<QToolButton>(frame, "浏览器前进"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(View()->url().path(), QStringLiteral("/frame-b.html"));

    // While a page loads the bar says so, and the reload button stops it.
    View()->setUrl(QUrl(QString::fromStdString(portal_.Base() + "/slow.html")));
    QTRY_VERIFY_WITH_TIMEOUT(Named<QProgressBar>(frame, "浏览器加载")->isVisible(), 10000);
    QVERIFY(frame->IsLoading());
    QCOMPARE(Named<QToolButton>(frame, "浏览器刷新")->toolTip(), QString::fromUtf8("停止"));
    QRect line = Named<QProgressBar>(frame, "浏览器加载")->geometry();
    QVERIFY(line.height() <= 3 && line.width() == 464);
    {
      std::lock_guard lock(slowMutex_);
      slowPageMayAnswer_ = true;
    }
    slowReleased_.notify_all();
    QTRY_VERIFY_WITH_TIMEOUT(!Named<QProgressBar>(frame, "浏览器加载")->isVisible(), 20000);
    QCOMPARE(View()->title(), QStringLiteral("slow"));
    QCOMPARE(Named<QToolButton>(frame, "浏览器刷新")->toolTip(), QString::fromUtf8("刷新"));
  }

  // Last two: they take the page's renderer down.
  void aHungRendererIsGivenUpAfterItsTimeWhileTheWindowKeepsRunning() {
    QVERIFY(Load(portal_.Base() + "/views/vehxhhdpub.html"));
    // The script never returns: the renderer is busy for good, and every
    // later script waits behind it.
    View()->page()->runJavaScript(QStringLiteral("for (;;) {}"));

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    auto page = NewPage();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!page->BindToWindow(TheApp().Browser().windows->BrowserControl()));
    qint64 elapsed = clock.elapsed();
    ticker.stop();
    QVERIFY2(elapsed >= 950 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(page->document.IsEmpty());
    QVERIFY(page->documentWindow > 0);
  }

  void aCrashedRendererIsGivenUpAtOnceAndReloadBringsThePageBack() {
    qint64 pid = View()->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QSignalSpy terminated(View(), &QWebEngineView::renderProcessTerminated);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QVERIFY(terminated.wait(20000));

    auto page = NewPage();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!page->BindToWindow(TheApp().Browser().windows->BrowserControl()));
    QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(Named<QLabel>(Frame(), "浏览器地址")->text().contains(QString::fromUtf8("页面已停止运行")));
    vk::test::SaveScreenshot(window_, QStringLiteral("browser_renderer_gone"));

    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    QTest::mouseClick(Named<QToolButton>(Frame(), "浏览器刷新"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QVERIFY(page->BindToWindow(TheApp().Browser().windows->BrowserControl()));
    QCOMPARE(QString::fromStdString(page->ReadValue("id=startTime")), QStringLiteral("2019-05-01"));
  }

  // The browser's own error page speaks Chinese, and the log tells the
  // address and the reason in words.
  void anUnreachablePageIsExplainedInChineseAndLogged() {
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(test::FreedPort());
    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    View()->setUrl(QUrl(url));
    QVERIFY(finished.wait(20000));
    QVERIFY(!finished.first().first().toBool());
    auto* log = Named<QPlainTextEdit>(window_, "编辑框_日志");
    const QString line = QString::fromUtf8("网页打开失败：") + url + QString::fromUtf8(" —— 服务器拒绝连接");
    QTRY_VERIFY2_WITH_TIMEOUT(log->toPlainText().contains(line), qPrintable(log->toPlainText()), 10000);
    QCOMPARE(log->toPlainText().count(line), 1);

    // Shared: answers still on their way when the wait ends need somewhere to go.
    auto shown = std::make_shared<QString>();
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
          View()->page()->toPlainText([shown](const QString& text) { *shown = text; });
          return shown->contains(QString::fromUtf8("无法访问此网站"));
        }(),
        qPrintable(*shown), 20000);
    vk::test::SaveScreenshot(window_, QStringLiteral("browser_error_page"));
  }

  void loadFailuresAreToldInWords_data() {
    QTest::addColumn<int>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("name") << int(QWebEngineLoadingInfo::ConnectionErrorDomain) << -105
                          << QString::fromUtf8("找不到服务器（域名无法解析）");
    QTest::newRow("refused") << int(QWebEngineLoadingInfo::ConnectionErrorDomain) << -102
                             << QString::fromUtf8("服务器拒绝连接");
    QTest::newRow("untrusted certificate") << int(QWebEngineLoadingInfo::CertificateErrorDomain) << -202
                                           << QString::fromUtf8("网站的安全证书不是受信任的机构颁发的");
    QTest::newRow("other certificate") << int(QWebEngineLoadingInfo::CertificateErrorDomain) << -213
                                       << QString::fromUtf8("网站的安全证书有问题（错误 -213）");
    QTest::newRow("http status") << int(QWebEngineLoadingInfo::HttpStatusCodeDomain) << 404
                                 << QString::fromUtf8("服务器返回错误（HTTP 404）");
    QTest::newRow("unknown") << int(QWebEngineLoadingInfo::InternalErrorDomain) << -999
                             << QString::fromUtf8("网络错误 -999（net::ERR_X）");
  }

  void loadFailuresAreToldInWords() {
    QFETCH(int, domain);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QCOMPARE(LoadFailureReason(static_cast<QWebEngineLoadingInfo::ErrorDomain>(domain), code,
                               QStringLiteral("net::ERR_X")),
             reason);
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  vk::InstallChineseTranslations();
  BrowserTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "browser_test.moc"
