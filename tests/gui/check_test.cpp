// The check run as a user meets it: "开始查询" over a few rows against the
// query service stand-in (colours, labels, buttons, "查询结束！"), and the
// settings dialog "设置" with its refusal of bad input.

#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QProgressBar>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractItemView>
#include <QToolTip>
#include <QScrollBar>
#include <QTableView>

#include "app/app.h"
#include "fakes/fake_ports.h"
#include "gui_test_support.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "lists/plate_result.h"
#include "platform/memory/memory_secret_store.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/qt_front_end.h"
#include "platform/qt/dialogs/settings_dialog.h"
#include "platform/qt/window/tab_control.h"
#include "text/encoding.h"

using namespace vk;
using vk::test::Named;
using vk::test::PlateBack;

class CheckTest : public vk::test::WindowTestBase {
  Q_OBJECT

 private:
  // Plates the stand-in answers "ok" for (none is listed), n of them.
  void AddPlates(int count) {
    std::vector<ListRow> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "%05d", i % 100000);
      rows[i].texts[kPlateNumberColumn] = Gbk("粤B") + digits;
    }
    app_->Plates().AppendRows(std::move(rows));
  }

  void UseService(const vk::test::ServiceProcess& service, const std::string& token) {
    app_->UpdateSettings([&](Settings& s) {
      s.queryServiceUrl = service.BaseUrl() + "/query";
      s.queryAccountName = "demo";
    });
    app_->SetQueryAccessToken(token);
  }

  std::string LogText() { return GbkToUtf8(app_->LogBox().LogText()); }

 private slots:
  void init() {
    QVERIFY(OpenWindow());
    vk::test::ShowPage(window_, 2);
  }

  void cleanup() { CloseWindow(); }

  void aRunColoursTheRowsCountsAndEndsWithItsNotice() {
    vk::test::ServiceProcess service({"--query-answer", "粤B11111=已占用", "--query-token", "tok", "--latency-ms", "30"});
    QVERIFY2(service.Started(), service.Output().c_str());
    app_->UpdateSettings([&](Settings& s) {
      s.queryServiceUrl = service.BaseUrl() + "/query";
      s.queryAccountName = "demo";
    });
    app_->SetQueryAccessToken("tok");
    app_->Overdue().Append({Gbk("粤B22222")});
    for (const char* plate : {"粤B12345", "粤B11111", "粤B22222", "粤B33333"}) {
      ListRow row;
      row.texts[kPlateNumberColumn] = Gbk(plate);
      app_->Plates().Append(row);
    }
    QAbstractItemView* plates = window_->PlateList();
    QTRY_COMPARE(plates->model()->rowCount(), 4);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QPushButton* stop = window_->Button("超级按钮_停止查询");
    QTRY_VERIFY(start->isEnabled());  // once the start's read of the stored token has ended
    QVERIFY(!stop->isEnabled());

    QString notice, title;
    bool startEnabledAtNotice = false, titleFits = false;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      notice = box->text();
      title = box->windowTitle();
      // The window frame shows the title only when the box is wider than it.
      titleFits = box->width() >= QFontMetrics(box->font()).horizontalAdvance(title) + 100;
      startEnabledAtNotice = start->isEnabled() && !stop->isEnabled();
      vk::test::SaveScreenshot(window_, QStringLiteral("check_run_finished"));
      box->accept();
    });
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isEmpty(), 30000);

    QCOMPARE(notice, QString::fromUtf8("查询结束！"));
    QCOMPARE(title, QString::fromUtf8("温馨提示："));
    QVERIFY(titleFits);
    QVERIFY(startEnabledAtNotice);
    QCOMPARE(window_->RemainingLabel()->text(), QStringLiteral("0"));
    QCOMPARE(window_->AvailableLabel()->text(), QStringLiteral("2"));
    // The run's totals and time taken stay where its rate and time left were.
    QVERIFY2(window_->RateLabel()->text().startsWith(QString::fromUtf8("查询结束：可用2，占用1，逾期1，失败0，用时")),
             qPrintable(window_->RateLabel()->text()));
    QTRY_COMPARE(PlateBack(plates, 0), QColor(0, 255, 0));
    QCOMPARE(PlateBack(plates, 1), QColor(255, 0, 0));
    QCOMPARE(PlateBack(plates, 2), QColor(0, 0, 255));
    QCOMPARE(PlateBack(plates, 3), QColor(0, 255, 0));
  }

  // With the view filter on 占用 the run still asks every row and counts the
  // whole list (重新开始: the list holds an earlier answer); the view empties
  // at the start and shows each taken plate as its answer comes.
  void aRunUnderTheViewFilterChecksAndCountsEveryRow() {
    vk::test::ServiceProcess service({"--query-answer", "粤B00001=已占用", "--query-token", "tok"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "tok");
    AddPlates(5);
    app_->Plates().SetValue(app_->Plates().IdAt(4), kTaken);  // an earlier run's answer
    QAbstractItemView* plates = window_->PlateList();
    window_->ViewFilterBox()->setCurrentIndex(2);  // 占用
    QTRY_COMPARE(plates->model()->rowCount(), 1);
    QTRY_VERIFY(window_->Button("超级按钮_开始查询")->isEnabled());

    bool ended = false;
    vk::test::AnswerNextMessageBox([&](QMessageBox* question) {
      vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
        ended = true;
        box->accept();
      });
      vk::test::Press(question, QString::fromUtf8("重新开始"));
    });
    QTest::mouseClick(window_->Button("超级按钮_开始查询"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
    QCOMPARE(window_->RemainingLabel()->text(), QStringLiteral("0"));
    QCOMPARE(window_->AvailableLabel()->text(), QStringLiteral("4"));
    QVERIFY(LogText().find("查询结束：可用4，占用1，逾期0，失败0") != std::string::npos);
    QTRY_COMPARE(plates->model()->rowCount(), 1);
    QCOMPARE(plates->model()->index(0, kPlateNumberColumn).data().toString(), QString::fromUtf8("粤B00001"));
    window_->ViewFilterBox()->setCurrentIndex(0);  // 全部
    QTRY_COMPARE(plates->model()->rowCount(), 5);
  }

  // A list holding a result: "开始查询" asks 继续 / 重新开始 / 取消; 继续
  // asks only the rows without one and counts only them.
  void aListWithResultsAsksWhetherToContinue() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "10"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "tok");
    AddPlates(3);
    const RowId taken = app_->Plates().IdAt(0);
    app_->Plates().SetValue(taken, kTaken);
    app_->Plates().SetCellColour(taken, kPlateNumberColumn, kBlack, kRed, true);
    QAbstractItemView* plates = window_->PlateList();
    QTRY_COMPARE(plates->model()->rowCount(), 3);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());

    QString question, notice;
    QStringList buttons;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      question = box->text();
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      vk::test::AnswerNextMessageBox([&](QMessageBox* end) {
        notice = end->text();
        end->accept();
      });
      vk::test::Press(box, QString::fromUtf8("继续"));
    });
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isEmpty(), 30000);
    QCOMPARE(question, QString::fromUtf8("继续查询剩下的2个号牌，还是全部重新查询？"));
    buttons.sort();
    QStringList expected{QString::fromUtf8("继续"), QString::fromUtf8("重新开始"), QString::fromUtf8("取消")};
    expected.sort();
    QCOMPARE(buttons, expected);
    QVERIFY2(LogText().find("开始查询：2个号牌") != std::string::npos, LogText().c_str());
    QTRY_COMPARE(PlateBack(plates, 0), QColor(255, 0, 0));  // kept, not asked again
    QTRY_COMPARE(PlateBack(plates, 1), QColor(0, 255, 0));
    QTRY_COMPARE(PlateBack(plates, 2), QColor(0, 255, 0));
    QCOMPARE(window_->RemainingLabel()->text(), QStringLiteral("0"));
    QCOMPARE(window_->AvailableLabel()->text(), QStringLiteral("2"));
  }

  // 重查失败 on the plate list's menu asks only the rows whose result is 失败
  // and updates them in place; the result cell's tooltip tells when each
  // result came.
  void checkFailedAgainAsksOnlyTheFailedRowsAndEachResultShowsItsTime() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "10"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "tok");
    AddPlates(4);
    ListModel& list = app_->Plates();
    list.SetValue(list.IdAt(0), kTaken);
    list.SetCellColour(list.IdAt(0), kPlateNumberColumn, kBlack, kRed, true);
    for (std::size_t failed : {1, 3}) {
      list.SetCellColour(list.IdAt(failed), kPlateNumberColumn, kBlack, kGrey, true);
      list.SetText(list.IdAt(failed), kNoteColumn, Gbk("HTTP 503"));
    }
    QAbstractItemView* plates = window_->PlateList();
    QTRY_COMPARE(plates->model()->rowCount(), 4);
    QTRY_VERIFY(window_->Button("超级按钮_开始查询")->isEnabled());

    QString notice;
    vk::test::AnswerNextMessageBox([&](QMessageBox* end) {
      notice = end->text();
      end->accept();
    });
    QAction* again = MenuItem(window_->PlateMenu(), "重查失败");
    QVERIFY(again);
    again->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isEmpty(), 30000);
    QVERIFY2(LogText().find("重查失败：2个结果为失败的号牌，结果在原处更新") != std::string::npos, LogText().c_str());
    QVERIFY2(LogText().find("开始查询：2个号牌") != std::string::npos, LogText().c_str());
    QTRY_COMPARE(PlateBack(plates, 1), QColor(0, 255, 0));
    QTRY_COMPARE(PlateBack(plates, 3), QColor(0, 255, 0));
    QCOMPARE(PlateBack(plates, 0), QColor(255, 0, 0));  // kept, not asked
    QVERIFY(PlateResultOf(*list.RowAt(2)) == PlateResult::Unchecked);  // 未查 stays so
    QCOMPARE(window_->AvailableLabel()->text(), QStringLiteral("2"));

    const QString tip = plates->model()->index(1, kPlateNumberColumn).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.startsWith(QString::fromUtf8("粤B00001\n查询时间：")), qPrintable(tip));
    QCOMPARE(plates->model()->index(2, kPlateNumberColumn).data(Qt::ToolTipRole).toString(),
             QString::fromUtf8("粤B00002"));  // no result, no time
    QRect cell = plates->visualRect(plates->model()->index(1, kPlateNumberColumn));
    QToolTip::showText(plates->viewport()->mapToGlobal(cell.center()), tip, plates);
    QTRY_VERIFY(QToolTip::isVisible());
    vk::test::SaveScreenshot(window_, QStringLiteral("check_failed_again_tooltip"));

    // No failed row left: the command says so and starts nothing.
    again->trigger();
    QVERIFY2(LogText().find("重查失败：没有结果为失败的号牌") != std::string::npos, LogText().c_str());
  }

  // A wrong token: the stand-in answers "Token错误" for every plate. After
  // five such answers the run hands out no more rows, the log names the
  // answer, and the user is asked 继续 / 停止 in a box wide enough for its
  // title; 停止 ends the run with its stop and end lines.
  void aWrongTokenPausesTheRunAndAsksWhetherToGoOn() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "20"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "wrong");
    AddPlates(40);
    QTRY_COMPARE(window_->PlateList()->model()->rowCount(), 40);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());

    QString question, title, continueCaption, stopCaption, logAtQuestion;
    int boxWidth = 0, titleWidth = 0;
    // The closing notice can come while the wait for the question still
    // runs; it is to be answered all the same, so its answer waits from now.
    vk::test::Notice end;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      question = box->text();
      title = box->windowTitle();
      if (!question.contains(QString::fromUtf8("继续查询"))) {  // not the question: closed, so the test can say so
        box->done(0);
        return;
      }
      if (auto* b = Named<QPushButton>(box, "continueButton")) continueCaption = b->text();
      if (auto* b = Named<QPushButton>(box, "stopButton")) stopCaption = b->text();
      logAtQuestion = QString::fromStdString(LogText());
      boxWidth = box->width();
      titleWidth = QFontMetrics(box->font()).horizontalAdvance(title);
      vk::test::SaveScreenshot(box, QStringLiteral("check_paused_question"));
      vk::test::ExpectNotice(end);
      vk::test::Press(box, QString::fromUtf8("停止"));
    });
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(end.seen, 30000);
    QVERIFY2(question.contains(QString::fromUtf8("“Token错误”")), qPrintable(question + "\n" + LogText().c_str()));

    QVERIFY2(question.contains(QString::fromUtf8("继续查询，还是停止？")), qPrintable(question));
    QCOMPARE(title, QString::fromUtf8("温馨提示："));
    QCOMPARE(continueCaption, QString::fromUtf8("继续"));
    QCOMPARE(stopCaption, QString::fromUtf8("停止"));
    QVERIFY2(boxWidth >= titleWidth + 100, qPrintable(QStringLiteral("%1 / %2").arg(boxWidth).arg(titleWidth)));
    QVERIFY2(logAtQuestion.contains(QString::fromUtf8("查询暂停：连续5个号牌的回答都是“Token错误”")),
             qPrintable(logAtQuestion));
    QCOMPARE(end.text, QString::fromUtf8("查询结束！"));
    const std::string log = LogText();
    QVERIFY2(log.find("开始查询：40个号牌，线路1，查询服务 127.0.0.1:") != std::string::npos, log.c_str());
    QVERIFY2(log.find("已停止：已查询") != std::string::npos, log.c_str());
    QVERIFY2(log.find("查询结束：可用0，占用0，逾期0，失败") != std::string::npos, log.c_str());
    int asked = 0;
    for (int row = 0; row < 40; ++row)
      asked += app_->Plates().RowAt(row)->texts[kNoteColumn] == Gbk("Token错误") ? 1 : 0;
    QVERIFY2(asked == 5 || asked == 6, qPrintable(QString::number(asked)));
    QTRY_VERIFY(start->isEnabled());
  }

  // Without an address, account or token "开始查询" starts nothing and offers "设置".
  void startWithoutSettingsSaysWhatIsMissing() {
    AddPlates(3);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    QString text;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      text = box->text();
      vk::test::Press(box, QString::fromUtf8("否"));
    });
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 30000);
    QVERIFY2(text.contains(QString::fromUtf8("查询服务地址、查询账号、访问令牌")), qPrintable(text));
    QVERIFY(start->isEnabled());
    QCOMPARE(app_->CheckRuns().NewestRun(), nullptr);
  }

  // A long check as the user watches it: the bar with done / total, the rate
  // and the time left, seven-digit counters shown whole.
  void aLongCheckShowsItsProgressRateAndTimeLeft() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "5"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "tok");
    constexpr int kPlates = 1'234'567;
    AddPlates(kPlates);
    QTRY_COMPARE_WITH_TIMEOUT(window_->PlateList()->model()->rowCount(), kPlates, 30000);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QLabel* rate = window_->RateLabel();
    QTRY_VERIFY_WITH_TIMEOUT(rate->text().contains(QString::fromUtf8("个/分钟")) &&
                                 !rate->text().contains(QString::fromUtf8("剩余时间：计算中")),
                             30000);
    QProgressBar* bar = window_->CheckProgress();
    QCOMPARE(bar->maximum(), kPlates);
    QVERIFY(bar->value() > 0);
    QVERIFY2(bar->text().endsWith(QStringLiteral(" / 1234567")), qPrintable(bar->text()));
    QCOMPARE(window_->RemainingLabel()->text().size(), 7);
    for (QLabel* label : {window_->RemainingLabel(), window_->AvailableLabel(), rate})
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
               qPrintable(label->objectName() + ": " + label->text()));
    const QString picture = vk::test::SaveScreenshot(window_, QStringLiteral("check_long_run"));
    qInfo("a long check in progress: %s", qPrintable(picture));

    vk::test::Notice end;
    vk::test::ExpectNotice(end);
    QTest::mouseClick(window_->Button("超级按钮_停止查询"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(end.seen, 30000);
    QVERIFY2(LogText().find("已停止：已查询") != std::string::npos, LogText().c_str());
    // No rate or time left stays behind a stopped run: what it did, and how long it took.
    QVERIFY2(rate->text().startsWith(QString::fromUtf8("已停止：已查询")) && rate->text().contains(QString::fromUtf8("，用时")) &&
                 !rate->text().contains(QString::fromUtf8("速度")),
             qPrintable(rate->text()));
    vk::test::SaveScreenshot(window_, QStringLiteral("check_long_run_stopped"));
  }

  // With "查询时跟随当前号牌" ticked the list follows the rows being asked.
  void theFollowOptionKeepsTheCurrentRowInView() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "20"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "tok");
    AddPlates(300);
    QTRY_COMPARE(window_->PlateList()->model()->rowCount(), 300);
    QScrollBar* scroll = static_cast<QTableView*>(window_->PlateList())->verticalScrollBar();
    QCOMPARE(scroll->value(), 0);
    window_->FollowCheckBox()->setChecked(true);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    vk::test::Notice end;
    vk::test::ExpectNotice(end);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window_->RemainingLabel()->text().toInt() > 0 &&
                                 window_->RemainingLabel()->text().toInt() <= 150,
                             30000);
    // Row 150 and on are far below the rows a list of this height shows from the top.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->value() > 50, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(end.seen, 30000);
  }

  // Closing during a check asks in the middle of the main window, and says
  // the count of rows left is only about, since the run goes on meanwhile.
  void closingDuringACheckAsksInTheMiddleOfTheWindow() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "100"});
    QVERIFY2(service.Started(), service.Output().c_str());
    UseService(service, "tok");
    AddPlates(40);
    QTRY_COMPARE(window_->PlateList()->model()->rowCount(), 40);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QPushButton* stop = window_->Button("超级按钮_停止查询");
    QTRY_VERIFY(stop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(window_->RemainingLabel()->text().toInt() > 0 &&
                                 window_->RemainingLabel()->text().toInt() < 38,
                             30000);  // under way

    QString text;
    QRect box;
    vk::test::AnswerNextMessageBox([&](QMessageBox* question) {
      text = question->text();
      box = question->frameGeometry();
      // On the screen with the window behind it, as the user sees it.
      if (QTest::qWaitForWindowExposed(question)) QApplication::processEvents();
      vk::test::SaveScreenScreenshot(QStringLiteral("check_quit_question"));
      vk::test::Press(question, QString::fromUtf8("否"));
    });
    QVERIFY(!window_->close());
    QVERIFY2(text.startsWith(QString::fromUtf8("正在查询，还有约")), qPrintable(text));
    const QRect main = window_->frameGeometry();
    QVERIFY2(main.contains(box) && (box.center() - main.center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box %1,%2 %3x%4 in window %5,%6 %7x%8")
                            .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                            .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height())));

    vk::test::Notice end;
    vk::test::ExpectNotice(end);
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(end.seen, 30000);
  }

  // A check cut short by the end of the program is seen at the next start:
  // the counters, the bar and the rate line show the saved list's state, and
  // the log says how far it got and that "开始查询" continues it.
  void aRestartMidCheckShowsHowFarTheSavedListGot() {
    vk::test::ServiceProcess service(
        {"--query-token", "tok", "--latency-ms", "100", "--query-answer", "粤B00003=已占用"});
    QVERIFY2(service.Started(), service.Output().c_str());
    QTemporaryDir data;
    const std::string folder = data.path().toStdString();
    auto useFolder = [&folder](QtFrontEnd& frontEnd) { frontEnd.SetDataFolder(folder); };
    CloseWindow();
    QVERIFY(OpenWindow(useFolder));
    vk::test::ShowPage(window_, 2);
    UseService(service, "tok");
    constexpr int kPlates = 30;
    AddPlates(kPlates);
    QTRY_COMPARE(window_->PlateList()->model()->rowCount(), kPlates);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    auto someAnswered = [this] {
      const int remaining = window_->RemainingLabel()->text().toInt();  // "0" before the run shows its count
      return remaining > 0 && remaining <= kPlates - 6;
    };
    QTRY_VERIFY_WITH_TIMEOUT(someAnswered(), 30000);
    // The closed window's run goes on to its end in the background, which
    // comes with its notice: answered here, not left for a later test.
    vk::test::Notice oldRunEnded;
    vk::test::ExpectNotice(oldRunEnded);
    CloseWindow();  // mid-check, as a kill or a power cut would end it

    QVERIFY(OpenWindow(useFolder));
    QCOMPARE(window_->Tabs()->CurrentPage(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(window_->PlateList()->model()->rowCount(), kPlates, 20000);
    QTRY_VERIFY(window_->PlateList()->isEnabled());  // the whole list is back
    int left = 0, available = 0;
    for (int row = 0; row < kPlates; ++row) {
      const ListRow saved = *app_->Plates().RowAt(static_cast<std::size_t>(row));
      const PlateResult result = PlateResultOf(saved);
      left += NeedsAsking(result) ? 1 : 0;
      available += result == PlateResult::Available ? 1 : 0;
    }
    QVERIFY2(left > 0 && left <= kPlates - 6, qPrintable(QString::number(left)));
    const int done = kPlates - left;
    QTRY_COMPARE(window_->RemainingLabel()->text(), QString::number(left));
    QCOMPARE(window_->AvailableLabel()->text(), QString::number(available));
    QCOMPARE(window_->CheckProgress()->text(), QStringLiteral("%1 / %2").arg(done).arg(kPlates));
    QVERIFY2(window_->RateLabel()->text().startsWith(QString::fromUtf8("上次查询：可用%1，占用").arg(available)),
             qPrintable(window_->RateLabel()->text()));
    const QString said = QString::fromUtf8("上次查询未完成：已查询%1个，剩余%2个，按“开始查询”可继续").arg(done).arg(left);
    QTRY_VERIFY2(window_->LogBox()->toPlainText().contains(said), qPrintable(window_->LogBox()->toPlainText()));
    vk::test::SaveScreenshot(window_, QStringLiteral("check_restart_mid_check"));
    QTRY_VERIFY_WITH_TIMEOUT(oldRunEnded.seen, 30000);
    QCOMPARE(oldRunEnded.text, QString::fromUtf8("查询结束！"));
  }

  // The stored token is read off the window's thread: the window stands and
  // answers while the credential store is slow, and "开始查询" waits for it.
  void startCheckWaitsUntilTheStoredTokenIsRead() {
    CloseWindow();
    auto store = std::make_shared<vk::test::GatedSecretStore>();
    store->secrets[kQueryTokenSecretKey] = "stored-tok";
    QVERIFY(OpenWindow([&store](QtFrontEnd& frontEnd) { frontEnd.GetApp()->SetSecretStore(store); }));
    QVERIFY(store->WaitForRead());
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QVERIFY(!start->isEnabled());
    QCOMPARE(app_->QueryAccessToken(), std::string());
    store->Answer();
    QTRY_VERIFY(start->isEnabled());
    QCOMPARE(app_->QueryAccessToken(), std::string("stored-tok"));
  }

  void theSettingsDialogRefusesBadInputAndKeepsGoodInput() {
    QTemporaryDir home;
    const std::string settingsPath = (home.path() + "/settings.json").toStdString();
    auto store = std::make_shared<MemorySecretStore>();
    app_->SetSecretStore(store);
    app_->SetQueryAccessToken("old-token");

    QPointer<SettingsDialog> dialog = new SettingsDialog(testWindow_->FrontEnd().GetApp(), settingsPath, window_);
    auto* token = Named<QLineEdit>(dialog, "访问令牌");
    QVERIFY(token->text().isEmpty());  // the held token is never shown
    QCOMPARE(token->echoMode(), QLineEdit::Password);

    Named<QLineEdit>(dialog, "查询服务地址")->setText(QStringLiteral("127.0.0.1:9/query"));
    QString refusal;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      refusal = box->text();
      box->accept();
    });
    dialog->accept();
    QVERIFY(refusal.contains(QString::fromUtf8("查询服务地址无效")));
    QVERIFY(dialog->result() != QDialog::Accepted);
    QCOMPARE(app_->CurrentSettings()->queryServiceUrl, std::string());

    Named<QLineEdit>(dialog, "查询服务地址")->setText(QStringLiteral("https://query.example.cn:8443/api/check"));
    Named<QLineEdit>(dialog, "查询账号")->setText(QStringLiteral("demo"));
    token->setText(QStringLiteral("new-token"));
    dialog->accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(app_->CurrentSettings()->queryServiceUrl, std::string("https://query.example.cn:8443/api/check"));
    QCOMPARE(app_->CurrentSettings()->queryAccountName, std::string("demo"));
    QCOMPARE(app_->QueryAccessToken(), std::string("new-token"));
    std::string stored;
    QVERIFY(store->ReadSecret(kQueryTokenSecretKey, stored));
    QCOMPARE(stored, std::string("new-token"));
    QFile file(QString::fromStdString(settingsPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.contains("https://query.example.cn:8443/api/check"));
    QVERIFY(!written.contains("new-token"));  // the secret never reaches the file
    // It names the account: for the user alone, whatever the umask.
    struct stat st {};
    QCOMPARE(::stat(settingsPath.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    delete dialog;
  }

  // The token goes out with every request: plain http to another machine
  // sends it in the clear, and the dialog says so as the address is typed.
  void theSettingsDialogWarnsAboutPlainHttpToAnotherMachine() {
    QTemporaryDir home;
    QPointer<SettingsDialog> dialog =
        new SettingsDialog(testWindow_->FrontEnd().GetApp(), (home.path() + "/settings.json").toStdString(), window_);
    dialog->show();
    auto* address = Named<QLineEdit>(dialog, "查询服务地址");
    auto* warning = Named<QLabel>(dialog, "明文警告");
    QVERIFY2(warning, "no warning under the address");
    QVERIFY(!warning->isVisible());
    address->setText(QStringLiteral("http://query.example.cn/api/check"));
    QVERIFY(warning->isVisible());
    QVERIFY2(warning->text().contains(QString::fromUtf8("明文")), qPrintable(warning->text()));
    QVERIFY2(warning->text().contains(QStringLiteral("query.example.cn")), qPrintable(warning->text()));
    vk::test::SaveScreenshot(dialog, QStringLiteral("settings_plain_http_warning"));
    for (const char* quiet : {"https://query.example.cn/api/check", "http://127.0.0.1:8088/query"}) {
      address->setText(QString::fromUtf8(quiet));
      QVERIFY2(!warning->isVisible(), quiet);
    }
    delete dialog;
  }

  void theSettingsButtonSitsInTheHeaderOutsideEveryPage() {
    QPushButton* button = window_->Button("按钮_设置");
    QVERIFY(button);
    QVERIFY(button->isVisible());
    const QRect inWindow(button->mapTo(window_, QPoint(0, 0)), button->size());
    QVERIFY(inWindow.bottom() < window_->Tabs()->geometry().top());
    QVERIFY(!inWindow.intersects(Named<QWidget>(window_, "标签1")->geometry()));
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  CheckTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "check_test.moc"
