// The main window as a user meets it: controls, texts, places, the region box,
// the log's opening lines, the tab click, the close question and the
// second-start notice.

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QHeaderView>
#include <QImage>
#include <atomic>
#include <thread>

#include "text/encoding.h"
#include "app/single_instance_guard.h"
#include "fakes/fake_ports.h"
#include "gui_test_support.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/qt_front_end.h"
#include "platform/qt/dialogs/qt_message_box.h"
#include "platform/qt/window/tab_control.h"

using namespace vk;
using vk::test::Named;

namespace {

const QString kDashes(41, QLatin1Char('-'));
const char* const kDisclaimer = "----实际以官方查询为准，数据仅供参考-----";

QString TextOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  return QString();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<vk::test::TestWindow> testWindow_;
  QtFrontEnd* frontEnd_ = nullptr;
  QPointer<MainWindow> window_;

 private slots:
  void init() {
    testWindow_ = std::make_unique<vk::test::TestWindow>();
    QVERIFY(testWindow_->Open());
    frontEnd_ = &testWindow_->FrontEnd();
    window_ = testWindow_->Window();
  }
  void cleanup() { testWindow_.reset(); }

  void windowHasItsCaptionPlaceAndSize() {
    QCOMPARE(window_->windowTitle(), QString::fromUtf8("Velkarin查号软件"));
    QCOMPARE(window_->size(), QSize(840, 640));
    QCOMPARE(window_->pos(), QPoint(50, 50));
    QCOMPARE(window_->Tabs()->PageCount(), 3);
    QCOMPARE(window_->Tabs()->Bar()->tabText(0), QString::fromUtf8("号段采集"));
    QCOMPARE(window_->Tabs()->Bar()->tabText(1), QString::fromUtf8("号码过滤"));
    QCOMPARE(window_->Tabs()->Bar()->tabText(2), QString::fromUtf8("查号"));
    QCOMPARE(window_->Tabs()->CurrentPage(), 0);
  }

  void everyControlSitsWhereTheLayoutPutsIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("relativeTo");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    struct Row {
      const char* name;
      const char* relativeTo;
      QRect geometry;
      const char* text;
    };
    const Row rows[] = {
        {"外形框1", "MainWindow", {0, 0, 840, 76}, ""},
        {"图片框1", "外形框1", {8, 8, 72, 68}, ""},
        {"标签1", "外形框1", {80, 14, 268, 56}, "Velkarin查号软件"},
        {"选择夹2", "MainWindow", {0, 80, 472, 560}, ""},
        {"组合框1", "选择夹2", {8, 40, 184, 32}, ""},
        {"按钮1", "选择夹2", {200, 40, 88, 32}, "跳转该地区"},
        {"按钮2", "选择夹2", {288, 40, 88, 32}, "采集逾期"},
        {"按钮3", "选择夹2", {376, 40, 88, 32}, "采集号段"},
        {"互联网浏览器1", "选择夹2", {3, 74, 464, 480}, ""},
        {"分组框4", "选择夹2", {6, 40, 460, 172}, "号牌筛选"},
        {"透明标签4", "分组框4", {9, 15, 443, 38},
         "*勾选下方投放号段，包含于不包含只支持数字，填888也可以筛选A8A8A8之类的号码[分隔符,]*"},
        {"透明标签10", "分组框4", {8, 64, 44, 24}, "包含："},
        {"编辑框1", "分组框4", {63, 61, 168, 28}, "8,68,69"},
        {"透明标签11", "分组框4", {8, 100, 52, 24}, "不包含："},
        {"编辑框2", "分组框4", {63, 97, 168, 28}, "4,37"},
        {"超级按钮_筛选号牌", "分组框4", {260, 64, 188, 65}, "筛选号牌"},
        {"透明标签_号型", "分组框4", {8, 136, 44, 24}, "号型："},
        {"编辑框_号型", "分组框4", {63, 133, 260, 28}, ""},
        {"组合框_号型", "分组框4", {331, 133, 117, 28}, ""},
        {"分组框5", "选择夹2", {6, 220, 460, 328}, "投放号段"},
        {"超级列表框1", "分组框5", {14, 23, 430, 296}, ""},
        {"分组框7", "选择夹2", {6, 32, 460, 516}, "查询是否占用"},
        {"超级按钮_开始查询", "分组框7", {10, 24, 140, 50}, "开始查询"},
        {"超级按钮_停止查询", "分组框7", {160, 24, 140, 50}, "停止查询"},
        {"超级按钮_导出号牌", "分组框7", {310, 24, 140, 50}, "导出未选号牌"},
        {"透明标签5", "分组框7", {8, 84, 104, 28}, "剩余查询数："},
        {"透明标签_剩余", "分组框7", {116, 84, 104, 28}, "0"},
        {"透明标签6", "分组框7", {228, 84, 88, 28}, "可用数量："},
        {"透明标签_可用", "分组框7", {320, 84, 104, 28}, "0"},
        {"组合框2", "分组框7", {35, 113, 156, 23}, ""},
        {"透明标签_查询顺序", "分组框7", {8, 137, 76, 23}, "查询顺序："},
        {"组合框_查询顺序", "分组框7", {86, 137, 118, 23}, ""},
        {"透明标签_找到", "分组框7", {214, 137, 34, 23}, "找到"},
        {"编辑框_找到可用数", "分组框7", {250, 137, 76, 23}, ""},
        {"透明标签_可用后停止", "分组框7", {330, 137, 100, 23}, "个可用后停止"},
        {"透明标签1", "分组框7", {40, 162, 394, 22}, "绿色可用，红色占用，蓝色逾期,灰色查询中"},
        {"进度条_查询", "分组框7", {10, 186, 440, 20}, ""},
        {"透明标签_速度", "分组框7", {10, 208, 440, 22}, ""},
        // Its area's foot (the row count and the follow option) takes 28 of its 276.
        {"超级列表框3", "分组框7", {10, 232, 440, 248}, ""},
        {"分组框2", "MainWindow", {478, 80, 356, 556}, "操作日志"},
        {"编辑框_日志", "分组框2", {8, 24, 340, 524}, ""},
        {"分组框1", "MainWindow", {76, 220, 328, 264}, "公告："},
        {"透明标签_公告", "分组框1", {16, 26, 296, 212}, ""},
    };
    for (const Row& row : rows)
      QTest::newRow(row.name) << QString::fromUtf8(row.name) << QString::fromUtf8(row.relativeTo) << row.geometry
                              << QString::fromUtf8(row.text);
  }

  void everyControlSitsWhereTheLayoutPutsIt() {
    QFETCH(QString, name);
    QFETCH(QString, relativeTo);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QWidget* control = window_->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QWidget* frame = relativeTo == "MainWindow" ? window_.data() : window_->findChild<QWidget*>(relativeTo);
    QVERIFY(frame);
    QVERIFY(frame->isAncestorOf(control));
    QCOMPARE(QRect(control->mapTo(frame, QPoint(0, 0)), control->size()), geometry);
    QCOMPARE(TextOf(control), text);
  }

  // Inside every group the controls keep clear of the frame and of each
  // other, and the tab control keeps clear of the log beside it.
  void nothingTouchesItsNeighbour() {
    const auto apart = [](QWidget* a, QWidget* b) {
      return !a->geometry().adjusted(-1, -1, 1, 1).intersects(b->geometry());
    };
    for (QGroupBox* group : window_->findChildren<QGroupBox*>()) {
      const QRect inside = group->rect().adjusted(2, 2, -2, -2);
      const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (qsizetype i = 0; i < controls.size(); ++i) {
        QVERIFY2(inside.contains(controls[i]->geometry()),
                 qPrintable(group->objectName() + " / " + controls[i]->objectName()));
        for (qsizetype j = i + 1; j < controls.size(); ++j)
          QVERIFY2(apart(controls[i], controls[j]),
                   qPrintable(controls[i]->objectName() + " / " + controls[j]->objectName()));
      }
    }
    QVERIFY(apart(window_->Tabs(), window_->findChild<QWidget*>(QString::fromUtf8("分组框2"))));
  }

  void listsShowTheirColumns() {
    struct Expect {
      const char* list;
      std::vector<std::pair<const char*, int>> columns;
    };
    const Expect lists[] = {
        {"超级列表框1", {{"号段", 200}, {"投放时间", 160}}},
        // 0: the number column is as wide as a seven-digit row number needs (lists_test checks it shows whole).
        {"超级列表框3", {{"Id", 0}, {"号牌", 125}, {"投放日期", 170}, {"评分", 56}}},
    };
    for (const Expect& e : lists) {
      auto* view = Named<QTableView>(window_, e.list);
      QVERIFY(view);
      QCOMPARE(view->model()->columnCount(), int(e.columns.size()));
      for (int c = 0; c < int(e.columns.size()); ++c) {
        QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(e.columns[c].first));
        if (e.columns[c].second > 0) QCOMPARE(view->columnWidth(c), e.columns[c].second);
        else QVERIFY(view->columnWidth(c) >= 50);
      }
    }
  }

  void regionBoxHoldsTheFiftyThreeRegions() {
    QComboBox* regions = window_->RegionBox();
    QTRY_COMPARE_WITH_TIMEOUT(regions->count(), 53, 20000);
    QCOMPARE(regions->itemText(0), QString::fromUtf8("北京-京A"));
    QCOMPARE(regions->itemText(40), QString::fromUtf8("广东-粤O"));
    QCOMPARE(regions->itemText(52), QString::fromUtf8("新疆-新O"));
    QCOMPARE(regions->currentIndex(), 0);
    for (int i = 0; i < regions->count(); ++i) QVERIFY(!regions->itemText(i).isEmpty());
    App& app = *frontEnd_->GetApp();
    QCOMPARE(app.Portals().Size(), std::size_t(53));
    QCOMPARE(QString::fromStdString(app.Portals().UrlForRegion(0)), QStringLiteral("https://bj.122.gov.cn"));
    QCOMPARE(QString::fromStdString(app.Portals().UrlForRegion(52)), QStringLiteral("https://xj.122.gov.cn"));
  }

  // No information server: no empty announcement line, and line 1 with a note.
  void logOpensWithoutABlankLineAndLineOneWithoutServer() {
    const QString note = QString::fromUtf8("信息服务器没有给出查询线路数，使用线路1\n");
    QTRY_VERIFY(window_->LogBox()->toPlainText().endsWith(note));
    QVERIFY(window_->LogBox()->toPlainText().startsWith(kDashes + "\n" + QString::fromUtf8(kDisclaimer) + "\n"));
    QVERIFY(window_->LogBox()->toPlainText().contains(QString::fromUtf8("没有设置信息服务器地址：公告和查询线路暂不可用\n")));
    QVERIFY(!window_->LogBox()->toPlainText().contains(QStringLiteral("\n\n")));
    // What the logic reads back is GBK with "\r\n" line ends.
    const std::string expected = std::string(41, '-') + "\r\n" + Gbk(kDisclaimer) + "\r\n";
    QVERIFY(frontEnd_->GetApp()->LogBox().LogText().starts_with(expected));
    // The box is filled by the window's thread, the log by the loader's: either may come first.
    QTRY_COMPARE(window_->LineBox()->count(), 1);
    QCOMPARE(window_->LineBox()->itemText(0), QString::fromUtf8("   线路[ 1 ]"));
    QCOMPARE(window_->LineBox()->currentIndex(), 0);
  }

  // The announcement shows over "号段采集" only, and only with something to
  // say; a start that reopens on another page never shows it, and a tab click
  // hides it for good.
  void theAnnouncementShowsOverTheCollectPageOnlyAndOnlyWithAText() {
    struct Case {
      const char* what;
      const char* notice;  // blank: nothing to say
      int savedPage;
      bool shown;
    };
    const Case cases[] = {{"a notice, 号段采集 in front", "今日公告", 0, true},
                          {"no notice", " ", 0, false},
                          {"a notice, 号码过滤 in front", "今日公告", 1, false},
                          {"a notice, 查号 in front", "今日公告", 2, false}};
    testWindow_.reset();
    for (const Case& c : cases) {
      QTemporaryDir data;
      const std::string folder = data.path().toStdString();
      if (c.savedPage != 0) {
        vk::test::TestWindow first;
        QVERIFY(first.Open([&](QtFrontEnd& frontEnd) { frontEnd.SetDataFolder(folder); }));
        vk::test::ShowPage(first.Window(), c.savedPage);
        first.Close();
      }
      vk::test::TestWindow next;
      QVERIFY(next.Open([&](QtFrontEnd& frontEnd) {
        frontEnd.SetDataFolder(folder);
        frontEnd.GetApp()->SetNoticeText(Gbk(c.notice));
      }));
      MainWindow* window = next.Window();
      QCOMPARE(window->Tabs()->CurrentPage(), c.savedPage);
      QTRY_COMPARE(window->AnnouncementLabel()->text(), QString::fromUtf8(c.notice));  // the loader's last step
      QVERIFY2(window->AnnouncementGroup()->isVisible() == c.shown, c.what);
      if (c.shown) vk::test::SaveScreenshot(window, QStringLiteral("main_window_announcement"));
      QTabBar* bar = window->Tabs()->Bar();
      for (int page : {1, 0}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QCOMPARE(window->Tabs()->CurrentPage(), page);
        QVERIFY2(!window->AnnouncementGroup()->isVisible(), c.what);
      }
    }
  }

  void clickOnTheTabAlreadyInFrontAlsoHidesTheAnnouncement() {
    frontEnd_->GetApp()->Window().SetLabelText(WindowLabel::Announcement, Gbk("今日公告"));
    QTRY_VERIFY(window_->AnnouncementGroup()->isVisible());
    QTabBar* bar = window_->Tabs()->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QVERIFY(!window_->AnnouncementGroup()->isVisible());
  }

  // The window first shown is the one that stays: the browser's view, which
  // draws into a texture, joins it without the top-level being made anew
  // (a second window in the first one's place: a flicker).
  void theWindowFirstShownIsTheOneThatStays() {
    struct FirstShown : QObject {
      WId id = 0;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && id == 0 && watched->objectName() == QStringLiteral("MainWindow"))
          id = static_cast<QWidget*>(watched)->internalWinId();
        return false;
      }
    } firstShown;
    testWindow_.reset();
    qApp->installEventFilter(&firstShown);
    vk::test::TestWindow next;
    const bool opened = next.Open();
    qApp->removeEventFilter(&firstShown);
    QVERIFY(opened);
    QVERIFY(firstShown.id != 0);
    // A page with content, so the view's own drawing widget is made and shown.
    QWebEngineView* view = next.Window()->Browser();
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->setHtml(QStringLiteral("<p>Velkarin</p>"));
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() && view->focusProxy()->isVisible(), 20000);
    QCOMPARE(next.Window()->internalWinId(), firstShown.id);
    QVERIFY(next.Window()->isVisible());
  }

  void answeringNoKeepsTheWindowAndYesClosesIt() {
    QString askedText, askedTitle;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      askedText = box->text();
      askedTitle = box->windowTitle();
      vk::test::Press(box, QString::fromUtf8("否"));
    });
    QVERIFY(!window_->close());
    QCOMPARE(askedText, QString::fromUtf8("您真的要退出软件吗？"));
    QCOMPARE(askedTitle, QString::fromUtf8("信息："));
    QVERIFY(window_);
    QVERIFY(window_->isVisible());

    vk::test::AnswerNextMessageBox([](QMessageBox* box) { vk::test::Press(box, QString::fromUtf8("是")); });
    QVERIFY(window_->close());
    QTRY_VERIFY(!window_);  // closed windows delete themselves
    // Destroying the main window takes the skin off.
    QVERIFY(qApp->styleSheet().isEmpty());
  }

  // A larger window hands its room to the browser, the lists and the log,
  // never below its first size; closing it keeps its size for the next start.
  void theWindowGrowsAndOpensAgainAtItsSize() {
    QCOMPARE(window_->minimumSize(), QSize(840, 640));
    const char* const growing[] = {"互联网浏览器1", "超级列表框1", "超级列表框3", "编辑框_日志"};
    std::vector<QSize> before;
    for (int page = 0; page < 3; ++page) vk::test::ShowPage(window_, page);  // every page laid out once
    for (const char* name : growing) before.push_back(Named(window_, name)->size());

    window_->resize(1240, 900);
    QTRY_COMPARE(window_->size(), QSize(1240, 900));
    for (int page = 0; page < 3; ++page) vk::test::ShowPage(window_, page);
    for (std::size_t i = 0; i < std::size(growing); ++i) {
      const QSize now = Named(window_, growing[i])->size();
      QVERIFY2(now.width() >= before[i].width() + 150 && now.height() >= before[i].height() + 200, growing[i]);
    }
    auto* log = Named(window_, "分组框2");
    QVERIFY(!window_->Tabs()->geometry().intersects(log->geometry()));
    QCOMPARE(log->geometry().right(), 1240 - 7);
    QCOMPARE(Named(window_, "按钮_设置")->geometry().right(), 1240 - 9);

    window_->resize(600, 400);  // the smallest size holds
    QTRY_COMPARE(window_->size(), QSize(840, 640));
    window_->resize(1100, 760);
    QTRY_COMPARE(window_->size(), QSize(1100, 760));
    vk::test::AnswerNextMessageBox([](QMessageBox* box) { vk::test::Press(box, QString::fromUtf8("是")); });
    QVERIFY(window_->close());
    QTRY_VERIFY(!window_);

    vk::test::TestWindow next;
    next.UseSettingsFile(testWindow_->SettingsFile());
    QVERIFY(next.Open());
    QCOMPARE(next.Window()->size(), QSize(1100, 760));
  }

  // SIGTERM and SIGINT end the event loop without closing the window (the
  // loop's end announces itself with aboutToQuit): the size is kept as a
  // close keeps it.
  void theEndOnATerminationSignalKeepsTheWindowSize() {
    window_->resize(1000, 700);
    QTRY_COMPARE(window_->size(), QSize(1000, 700));
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    testWindow_->Close();
    vk::test::TestWindow next;
    next.UseSettingsFile(testWindow_->SettingsFile());
    QVERIFY(next.Open());
    QCOMPARE(next.Window()->size(), QSize(1000, 700));
  }

  // The filter's three texts and the page in front are kept in the data
  // folder's store and come back at the next start.
  void theFilterTextsAndThePageComeBackAtTheNextStart() {
    QTemporaryDir data;
    const std::string folder = data.path().toStdString();
    const std::pair<const char*, QString> texts[] = {{"编辑框1", QStringLiteral("88")},
                                                     {"编辑框2", QStringLiteral("4")},
                                                     {"编辑框_号型", QString::fromUtf8("AABB，+3")}};
    {
      vk::test::TestWindow first;
      QVERIFY(first.Open([&](QtFrontEnd& frontEnd) { frontEnd.SetDataFolder(folder); }));
      for (const auto& [name, text] : texts) vk::test::Named<QLineEdit>(first.Window(), name)->setText(text);
      vk::test::ShowPage(first.Window(), 1);
      first.Close();
    }
    vk::test::TestWindow next;
    QVERIFY(next.Open([&](QtFrontEnd& frontEnd) { frontEnd.SetDataFolder(folder); }));
    for (const auto& [name, text] : texts) QCOMPARE(vk::test::Named<QLineEdit>(next.Window(), name)->text(), text);
    QCOMPARE(next.Window()->Tabs()->CurrentPage(), 1);
  }

  void secondStartShowsTheNoticeAndMustEnd() {
    vk::test::FakeSystem system;  // finds the marker held, as a second start does
    system.marker = MarkerOutcome::HeldElsewhere;
    QtMessageBox messages;
    QString text, title;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      text = box->text();
      title = box->windowTitle();
      vk::test::Press(box, QString::fromUtf8("确定"));
    });
    QVERIFY(!SingleInstanceGuard(system, messages));
    QCOMPARE(text, QString::fromUtf8("请勿重复打开！"));
    QCOMPARE(title, QString::fromUtf8("友情提醒:"));
  }

  void callsFromAWorkerThreadArriveInOrder() {
    // The loader's line 1 (no information server) first, then an empty box.
    QTRY_COMPARE(window_->LineBox()->count(), 1);
    window_->LineBox()->clear();
    MainWindowPort& port = frontEnd_->GetApp()->Window();
    std::jthread worker([&port] {  // joins even when a check below returns early
      for (int n = 1; n <= 200; ++n) port.AddLineItem(Gbk("   线路[ ") + std::to_string(n) + " ]");
      port.SelectLineItem(199);
    });
    QTRY_COMPARE_WITH_TIMEOUT(window_->LineBox()->count(), 200, 20000);
    for (int n = 1; n <= 200; ++n)
      QCOMPARE(window_->LineBox()->itemText(n - 1), QString::fromUtf8("   线路[ %1 ]").arg(n));
    QTRY_COMPARE(window_->LineBox()->currentIndex(), 199);
    // A read from the worker waits for the window's answer.
    std::atomic<int> seen = -2;
    std::jthread reader([&] { seen = port.LineSelectedIndex(); });
    QTRY_COMPARE(seen.load(), 199);
  }

  // A worker's label text queued a moment before the window's own thread sets
  // the same label must not land after it (a stopped run's count over the
  // new run's): every label text and the progress go the same queued way.
  void labelTextsLandInTheOrderTheyWereSet() {
    MainWindowPort& port = frontEnd_->GetApp()->Window();
    std::thread([&port] {
      port.SetLabelText(WindowLabel::Remaining, "41");
      port.SetCheckProgress(59, 100);
    }).join();
    port.SetLabelText(WindowLabel::Remaining, "1234567");
    port.SetCheckProgress(0, 1234567);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window_->RemainingLabel()->text(), QStringLiteral("1234567"));
    QCOMPARE(window_->CheckProgress()->value(), 0);
    QCOMPARE(window_->CheckProgress()->maximum(), 1234567);
    QCOMPARE(window_->CheckProgress()->text(), QStringLiteral("0 / 1234567"));
    // Seven digits fit the counters whole.
    vk::test::ShowPage(window_, 2);
    for (QLabel* counter : {window_->RemainingLabel(), window_->AvailableLabel()}) {
      counter->setText(QStringLiteral("8888888"));
      QVERIFY2(counter->fontMetrics().horizontalAdvance(counter->text()) <= counter->contentsRect().width(),
               qPrintable(counter->objectName()));
    }
  }

  void skinIsAttachedWhileTheWindowIsOpen() {
    QVERIFY(!qApp->styleSheet().isEmpty());
    // The skin shows: the title in the header band is drawn white.
    auto* title = Named<QLabel>(window_, "标签1");
    title->ensurePolished();
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
  }

  void screenshotsShowTheSkinAndThePageChosen() {
    const QImage collectPage(vk::test::SaveScreenshot(window_, QStringLiteral("main_window")));
    // The window's own background, in the gap between the pages and the log.
    QCOMPARE(collectPage.pixelColor(475, 360), QColor(0xee, 0xf2, 0xf7));
    // The header band starts in its darkest blue, and its title is drawn white on it.
    QCOMPARE(collectPage.pixelColor(0, 40), QColor(0x1e, 0x3a, 0x8a));
    auto* title = Named<QLabel>(window_, "标签1");
    const QRect titleArea(title->mapTo(window_, QPoint(0, 0)), title->size());
    int white = 0;
    for (int y = titleArea.top(); y <= titleArea.bottom(); ++y)
      for (int x = titleArea.left(); x <= titleArea.right(); ++x) white += collectPage.pixelColor(x, y) == Qt::white;
    QVERIFY2(white > 100, qPrintable(QStringLiteral("%1 white pixels in the title").arg(white)));

    // The check page shows its stop button, grey (disabled) until a run
    // starts, where the collect page shows no such grey.
    window_->Tabs()->SetCurrentPage(2);
    const QImage checkPage(vk::test::SaveScreenshot(window_, QStringLiteral("main_window_check_page")));
    const QPoint inStop = Named<QPushButton>(window_, "超级按钮_停止查询")->mapTo(window_, QPoint(8, 8));
    const QColor disabledGrey(0xa7, 0xb4, 0xc8);
    QCOMPARE(checkPage.pixelColor(inStop), disabledGrey);
    QVERIFY(collectPage.pixelColor(inStop) != disabledGrey);

    window_->Tabs()->SetCurrentPage(1);
    vk::test::SaveScreenshot(window_, QStringLiteral("main_window_filter_page"));  // an artifact to look at
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
