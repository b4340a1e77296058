// The whole job in the real window, against the stand-ins of every outside
// service, step by step as a newcomer follows it: "跳转该地区" → sign in to the
// portal → choose the office in its form → "采集号段" → tick segments →
// "筛选号牌" → "采集逾期" → "开始查询" → colours and counters → "导出未选号牌".
// Each step is checked against what the stand-ins were told to do, and leaves
// a screenshot (journey_1 … journey_6) in the test artifacts.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractItemView>
#include <QWebEngineView>

#include <set>

#include "demo_portal_data.h"
#include "gui_test_support.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "platform/posix/files.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/window/tab_control.h"
#include "text/encoding.h"

using namespace vk;
using vk::test::Named;
using vk::test::RunInPage;
using vk::test::ShowPage;
using vk::test::PlateBack;

namespace {

constexpr int kSegments = 6;
constexpr int kOverdue = 30;
constexpr int kPortalSeed = 7;
constexpr int kGuangdong = 40;  // "广东-粤O": its province character is 粤
// The office the journey picks in the portal's form, and the plate kind the form offers first.
constexpr const char* kOffice = "440300";
constexpr const char* kPlateKind = "02";

// The overdue plates the demo portal holds for the office and kind, as GBK,
// made the way the stand-in makes them: what must turn blue, worked out
// without the program's overdue list.
std::set<std::string> PortalOverduePlates() {
  std::set<std::string> plates;
  for (const std::string& plate : vk::services::DemoOverduePlates(kPortalSeed, kOverdue, kSegments, kOffice, kPlateKind))
    plates.insert(Gbk(plate));
  return plates;
}

// The candidates of a demo segment "B123A0 ~ B132A9" whose digits do not hold
// "44", written out independently of the filter: B, 123 … 132, A, 0 … 9.
std::vector<std::string> CandidatesWithoutFourFour(const std::string& segment) {
  std::vector<std::string> plates;
  const int first = std::stoi(segment.substr(1, 3)) * 10;
  for (int count = first; count < first + 100; ++count) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", count);
    if (std::string(digits).find("44") != std::string::npos) continue;
    plates.push_back(Gbk("粤") + segment[0] + std::string(digits, 3) + segment[4] + digits[3]);
  }
  return plates;
}

}  // namespace

class JourneyTest : public QObject {
  Q_OBJECT

 private:
  vk::test::TestWindow testWindow_;
  std::unique_ptr<vk::test::ServiceProcess> services_;
  QTemporaryDir scratch_;
  QPointer<MainWindow> window_;
  QElapsedTimer clock_;

  App& TheApp() { return testWindow_.TheApp(); }
  QWebEngineView* View() { return window_->Browser(); }
  bool Logged(const char* utf8) { return TheApp().LogBox().LogText().find(Gbk(utf8)) != std::string::npos; }

  void Step(const char* name) {
    QCoreApplication::processEvents();
    vk::test::SaveScreenshot(window_, QString::fromUtf8(name));
    qInfo("%s after %lld ms", name, static_cast<long long>(clock_.elapsed()));
  }

 private slots:
  void initTestCase() {
    clock_.start();
    services_ = std::make_unique<vk::test::ServiceProcess>(std::vector<std::string>{
        "--portal-seed", std::to_string(kPortalSeed), "--portal-segments", std::to_string(kSegments),
        "--portal-overdue", std::to_string(kOverdue),
        "--query-ending", "9=已占用", "--query-token", "tok", "--info-text", "演示公告：欢迎使用", "--info-lines", "3"});
    QVERIFY2(services_->Started(), services_->Output().c_str());
    QVERIFY(scratch_.isValid());
    const std::string base = services_->BaseUrl();
    QVERIFY(testWindow_.Open([&base](QtFrontEnd& frontEnd) {
      frontEnd.GetApp()->UpdateSettings([&base](Settings& s) {
        s.infoServerUrl = base;
        s.demoPortalUrl = base;
        s.queryServiceUrl = base + "/query";
        s.queryAccountName = "demo";
      });
    }));
    window_ = testWindow_.Window();
    TheApp().SetDataFolder(scratch_.path().toStdString());
    // The token as the settings dialog would have put it in the credential store.
    TheApp().SetQueryAccessToken("tok");
    // The information server's announcement and lines arrived at start.
    QTRY_VERIFY(Logged("演示公告：欢迎使用"));
    QTRY_COMPARE(window_->LineBox()->count(), 3);
  }

  void cleanupTestCase() {
    testWindow_.Close();
    qInfo("the whole journey took %lld ms", static_cast<long long>(clock_.elapsed()));
  }

  void theWholeJourney() {
    // "跳转该地区" opens the portal's sign-in page; the user signs in there.
    window_->RegionBox()->setCurrentIndex(kGuangdong);
    QSignalSpy finished(View(), &QWebEngineView::loadFinished);
    QTest::mouseClick(window_->Button("按钮1"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(View()->title().contains(QString::fromUtf8("用户登录")), 10000);
    Step("journey_1_sign_in");
    RunInPage(View(), QStringLiteral("document.getElementById('username').value = 'demo';"
                                     "document.getElementById('password').value = 'demo';"
                                     "document.getElementById('loginForm').submit();"));
    QTRY_VERIFY_WITH_TIMEOUT(View()->title().contains(QString::fromUtf8("投放号段")), 20000);
    // In the portal's form: the office 粤B; the dates stay as the page offers them.
    RunInPage(View(), QStringLiteral("document.getElementById('glbm').value = '%1';").arg(QString::fromLatin1(kOffice)));
    Step("journey_2_release_page");

    // "采集号段" fills the segment list with the office's released segments.
    QTest::mouseClick(window_->Button("按钮3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Logged("号段获取完毕！请手动跳转筛选页面!"), 30000);
    QAbstractItemView* segments = window_->SegmentList();
    QTRY_COMPARE_WITH_TIMEOUT(segments->model()->rowCount(), kSegments, 10000);
    std::vector<std::string> expected;
    for (int row = 0; row < kSegments; ++row) {
      const std::string segment = segments->model()->index(row, 0).data().toString().toStdString();
      QVERIFY2(segment.size() == 15 && segment[0] == 'B' && segment.substr(6, 3) == " ~ ", segment.c_str());
      for (std::string& plate : CandidatesWithoutFourFour(segment)) expected.push_back(std::move(plate));
    }
    ShowPage(window_, 1);
    Step("journey_3_segments");

    // Tick every segment, keep plates without "44", "筛选号牌".
    for (int row = 0; row < kSegments; ++row) vk::test::ClickCheckBox(segments, row);
    Named<QLineEdit>(window_, "编辑框1")->setText(QString());
    Named<QLineEdit>(window_, "编辑框2")->setText(QStringLiteral("44"));
    vk::test::Notice filtered;
    vk::test::ExpectNotice(filtered);
    QTest::mouseClick(window_->Button("超级按钮_筛选号牌"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(filtered.seen, 30000);
    QCOMPARE(filtered.text, QString::fromUtf8("筛选完毕！"));
    QCOMPARE(window_->Tabs()->CurrentPage(), 2);
    QAbstractItemView* plates = window_->PlateList();
    QTRY_COMPARE_WITH_TIMEOUT(plates->model()->rowCount(), int(expected.size()), 10000);
    for (int row = 0; row < plates->model()->rowCount(); ++row)
      QCOMPARE(ToGbkText(plates, row), expected[row]);
    Step("journey_4_plates");

    // "采集逾期" on the collection page: the office's overdue plates, and the day's file.
    ShowPage(window_, 0);
    QTest::mouseClick(window_->Button("按钮2"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Logged("逾期获取完毕！请手动跳转筛选页面!"), 30000);
    const std::set<std::string> overdue = PortalOverduePlates();
    QCOMPARE(overdue.size(), std::size_t{kOverdue});
    const std::vector<std::string> collected = TheApp().Overdue().Entries();
    QCOMPARE(std::set<std::string>(collected.begin(), collected.end()), overdue);

    // "开始查询": overdue plates blue (not asked), plates ending in 9 red, the rest green.
    ShowPage(window_, 2);
    vk::test::Notice ended;
    vk::test::ExpectNotice(ended);
    QTest::mouseClick(window_->Button("超级按钮_开始查询"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ended.seen, 120000);
    QCOMPARE(ended.text, QString::fromUtf8("查询结束！"));
    int green = 0, red = 0, blue = 0;
    std::string available;
    for (int row = 0; row < plates->model()->rowCount(); ++row) {
      const std::string plate = ToGbkText(plates, row);
      const QColor back = PlateBack(plates, row);
      if (overdue.contains(plate)) {
        QCOMPARE(back, QColor(0, 0, 255));
        ++blue;
      } else if (plate.ends_with('9')) {
        QCOMPARE(back, QColor(255, 0, 0));
        ++red;
      } else {
        QCOMPARE(back, QColor(0, 255, 0));
        ++green;
        available += plate + "\r\n";
      }
    }
    qInfo("checked %d plates: %d green, %d red, %d blue", green + red + blue, green, red, blue);
    // Every third overdue plate of the demo portal is a candidate of a released segment.
    QVERIFY2(blue > 0, "the demo's overdue plates lie among the candidates");
    QVERIFY(red > 0 && green > 0);
    QCOMPARE(window_->RemainingLabel()->text(), QStringLiteral("0"));
    QCOMPARE(window_->AvailableLabel()->text(), QString::number(green));
    plates->scrollToTop();
    Step("journey_5_checked");

    // "导出未选号牌" writes the green plates, GBK with "\r\n", in list order.
    const QString target = scratch_.filePath(QString::fromUtf8("可用号牌.txt"));
    vk::test::Notice exported;
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
      vk::test::ExpectNotice(exported);
      vk::test::ChooseFile(dialog, target);
    });
    QTest::mouseClick(window_->Button("超级按钮_导出号牌"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(exported.seen, 30000);
    QCOMPARE(exported.text, QString::fromUtf8("已导出到>") + target);
    std::string bytes;
    QVERIFY(ReadWholeFile(target.toStdString(), bytes));
    QCOMPARE(QByteArray::fromStdString(bytes), QByteArray::fromStdString(available));
    Step("journey_6_exported");
  }

 private:
  static std::string ToGbkText(QAbstractItemView* view, int row) {
    return Utf8ToGbk(view->model()->index(row, kPlateNumberColumn).data().toString().toStdString());
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  vk::InstallChineseTranslations();
  JourneyTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "journey_test.moc"
