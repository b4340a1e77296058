// "采集号段" and "采集逾期" in the real window: the embedded browser signs in
// to the demo portal of velkarin-services, the collection fills the segment
// list the window shows, and the overdue collection logs its end and saves
// the day's file in the test's own data folder.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractItemView>
#include <QWebEngineView>
#include <filesystem>

#include "gui_test_support.h"
#include "integration/service_process.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/window/tab_control.h"
#include "text/encoding.h"
#include "web/cookie_text.h"

using namespace vk;
using vk::test::Named;
using vk::test::RunInPage;

// Drives one real window through two collections against a local portal process. Qt Test runs the
// private slots in declaration order around a shared fixture: initTestCase starts the portal and
// opens the window, the first test signs in and collects, and the second works in the same window
// without signing in itself. The tests click buttons, then poll the log, the lists and the data
// folder until the results appear. Reordering the slots changes the state the second test starts
// from.
class CollectTest : public QObject {
  Q_OBJECT

 private:
  vk::test::TestWindow testWindow_;
  std::unique_ptr<vk::test::ServiceProcess> portal_;
  QTemporaryDir dataFolder_;
  // Becomes null once TestWindow::Close deletes the window, so it never dangles.
  QPointer<MainWindow> window_;

  App& TheApp() { return testWindow_.TheApp(); }
  QWebEngineView* View() { return window_->Browser(); }
  std::string LogText() { return TheApp().LogBox().LogText(); }
  // The log text is GBK, so the UTF-8 literal is converted before the byte search. The whole log
  // is searched, including lines from earlier tests.
  bool Logged(const char* utf8) { return LogText().find(Gbk(utf8)) != std::string::npos; }

 private slots:
  void initTestCase() {
    // These sizes return as expected results: 23 segment rows and 30 overdue entries.
    portal_ = std::make_unique<vk::test::ServiceProcess>(
        std::vector<std::string>{"--portal-segments", "23", "--portal-overdue", "30"});
    QVERIFY2(portal_->Started(), portal_->Output().c_str());
    QVERIFY(dataFolder_.isValid());
    QVERIFY(testWindow_.Open());
    window_ = testWindow_.Window();
    TheApp().Portals().Replace({portal_->BaseUrl()});
    // Has to follow Open, which creates the front end and gives it a data folder under its own
    // profile.
    TheApp().SetDataFolder(dataFolder_.path().toStdString());
    QCOMPARE(window_->RegionBox()->currentIndex(), 0);
  }

  void cleanupTestCase() { testWindow_.Close(); }

  void signInThenCollectSegmentsFillsTheList() {
    // "跳转该地区": the portal answers its sign-in page; the user signs in there.
    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    QTest::mouseClick(Named<QPushButton>(window_, "按钮1"), Qt::LeftButton);
    // The signal also fires for a failed load, so the title check below confirms which page
    // arrived.
    QVERIFY(finished.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(View()->title().contains(QString::fromUtf8("用户登录")), 10000);
    // Forgets the sign-in page's load, so the later non-empty check can only be met by a load
    // after this point.
    finished.clear();
    RunInPage(View(), QStringLiteral("document.getElementById('username').value = 'demo';"
                                     "document.getElementById('password').value = 'demo';"
                                     "document.getElementById('loginForm').submit();"));
    QTRY_VERIFY_WITH_TIMEOUT(View()->title().contains(QString::fromUtf8("投放号段")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
    // The session cookie is HttpOnly: it reaches the logic through the profile's cookie store.
    QTRY_VERIFY_WITH_TIMEOUT(
        ReadBrowserCookies(*TheApp().Browser().cookies, portal_->BaseUrl()).find("JSESSIONID=") != std::string::npos,
        10000);

    // A leftover row that the collection must drop: if it stayed, the count below would be 24
    // instead of 23.
    TheApp().Segments().Append(ListRow{.texts = {"from before", ""}, .colours = {}});
    auto* collect = Named<QPushButton>(window_, "按钮3");
    QTest::mouseClick(collect, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Logged("号段获取完毕！请手动跳转筛选页面!"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(collect->isEnabled(), 10000);
    QVERIFY(Logged("当前共检索到23个数据,请等待获取完毕"));
    QCOMPARE(TheApp().Segments().RowCount(), std::size_t{23});
    // Polled, since the view's model may catch up with the list a little later.
    QTRY_COMPARE_WITH_TIMEOUT(window_->SegmentList()->model()->rowCount(), 23, 10000);
    const QString first = window_->SegmentList()->model()->index(0, 0).data().toString();
    QCOMPARE(first, QString::fromStdString(GbkToUtf8(TheApp().Segments().RowAt(0)->texts[0])));
    QVERIFY(first.contains(QStringLiteral(" ~ ")));

    window_->Tabs()->SetCurrentPage(1);  // "号码过滤", where the segment list is
    QCoreApplication::processEvents();
    const QString picture = vk::test::SaveScreenshot(window_, QStringLiteral("collect_segments"));
    qInfo("segment list after the collection: %s", qPrintable(picture));
    window_->Tabs()->SetCurrentPage(0);
  }

  void collectOverdueLogsItsEndAndSavesTheDaysFile() {
    auto* collect = Named<QPushButton>(window_, "按钮2");
    QTest::mouseClick(collect, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Logged("逾期获取完毕！请手动跳转筛选页面!"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(collect->isEnabled(), 10000);
    QVERIFY(Logged("正获取逾期数据...."));
    QCOMPARE(TheApp().Overdue().Size(), std::size_t{30});
    // The folder starts empty, so exactly one match means one saved file, without duplicates.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder_.path().toStdString()))
      files += entry.path().filename().string().ends_with("44010002.txt") ? 1 : 0;
    QCOMPARE(files, 1);
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  CollectTest test;
  // The exit code is the number of failed tests, so zero means success.
  return QTest::qExec(&test, argc, argv);
}
#include "collect_test.moc"
