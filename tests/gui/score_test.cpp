// The best plates first, as a user meets them on "查号": the "评分" column
// with its reason as the tool tip, a click on its header sorting highest
// first (undone by 撤销), a check in score order against the query service
// stand-in asking the highest-scored rows first and stopping after N
// available, and the two choices coming back at the next start.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "fakes/fake_ports.h"
#include "gui_test_support.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/lists/plate_score_column.h"
#include "platform/qt/qt_front_end.h"
#include "platform/qt/window/main_window.h"
#include "text/encoding.h"
#include "web/http_request.h"

using namespace vk;
using vk::test::PlateBack;

namespace {

// In list order, with their scores under the default rules.
struct Scored {
  const char* plate;
  int score;
};
constexpr Scored kPlates[] = {
    {"粤B10270", 0},  {"粤B88224", 30}, {"粤B12370", 20}, {"京A88888", 155},
    {"粤B47410", -20}, {"粤B88669", 55}, {"粤B31570", 0},  {"粤B66888", 125},
};

}  // namespace

class ScoreTest : public vk::test::WindowTestBase {
  Q_OBJECT

 private:
  QTableView* Plates() { return window_->PlateList(); }
  QString Cell(int row, int column, int role = Qt::DisplayRole) {
    return Plates()->model()->index(row, column).data(role).toString();
  }
  std::string LogText() { return GbkToUtf8(app_->LogBox().LogText()); }

  // The whole screen (the tool tip is a window of its own).
  QString SaveScreen(const QString& name) {
    const QString folder = qEnvironmentVariable("VELKARIN_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    return path;
  }

 private slots:
  void init() {
    QVERIFY(OpenWindow());
    vk::test::ShowPage(window_, 2);
    for (const Scored& s : kPlates) {
      ListRow row;
      row.texts[kPlateNumberColumn] = Gbk(s.plate);
      row.texts[kNoteColumn] = "2026-11-21";
      app_->Plates().Append(row);
    }
    QTRY_COMPARE(Plates()->model()->rowCount(), int(std::size(kPlates)));
  }

  void cleanup() { CloseWindow(); }

  void theScoreColumnShowsEachPlatesScoreAndWhy() {
    QCOMPARE(Plates()->model()->headerData(kScoreViewColumn, Qt::Horizontal).toString(), QString::fromUtf8("评分"));
    for (int row = 0; row < int(std::size(kPlates)); ++row)
      QCOMPARE(Cell(row, kScoreViewColumn), QString::number(kPlates[row].score));
    QCOMPARE(Cell(1, kScoreViewColumn, Qt::ToolTipRole), QString::fromUtf8("AABB +30，8×2 +10，4×1 −10"));
    QCOMPARE(Cell(0, kScoreViewColumn, Qt::ToolTipRole), QString::fromUtf8("没有加分或减分的规则"));
    // New rules show at once: nothing is kept per row.
    app_->UpdateSettings([](Settings& s) { s.scoreRules = ReadScoreRules(Gbk("AABB 7\n")).rules; });
    Plates()->viewport()->update();
    QCOMPARE(Cell(1, kScoreViewColumn), QStringLiteral("7"));
    app_->UpdateSettings([](Settings& s) { s.scoreRules = DefaultScoreRules(); });

    // The tool tip as the user sees it, over the list with its 评分 column.
    const QModelIndex cell = Plates()->model()->index(1, kScoreViewColumn);
    const QRect rect = Plates()->visualRect(cell);
    QVERIFY(rect.isValid());
    QToolTip::showText(Plates()->viewport()->mapToGlobal(rect.center()), Cell(1, kScoreViewColumn, Qt::ToolTipRole),
                       Plates()->viewport(), rect);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString::fromUtf8("AABB +30，8×2 +10，4×1 −10"));
    // The tip is a window of its own: on the screen before the picture is taken.
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    QVERIFY(tip);
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    const QString picture = SaveScreen(QStringLiteral("score_column_tooltip"));
    qInfo("the 评分 column and its tool tip: %s", qPrintable(picture));
    QToolTip::hideText();
  }

  void aClickOnTheScoreHeaderSortsHighestFirstUndoneByUndo() {
    emit Plates()->horizontalHeader()->sectionClicked(kScoreViewColumn);
    QTRY_VERIFY(LogText().find("排序：按评分从高到低排列8个号牌") != std::string::npos);
    QTRY_COMPARE(Cell(0, kPlateNumberColumn), QString::fromUtf8("京A88888"));
    const char* expected[] = {"京A88888", "粤B66888", "粤B88669", "粤B88224", "粤B12370", "粤B10270", "粤B31570",
                              "粤B47410"};  // 0 and 0 keep their order
    for (int row = 0; row < 8; ++row) QCOMPARE(Cell(row, kPlateNumberColumn), QString::fromUtf8(expected[row]));
    // The header sets its indicator after its own handling of the click.
    QTRY_COMPARE(Plates()->horizontalHeader()->sortIndicatorSection(), kScoreViewColumn);
    vk::test::SaveScreenshot(window_, QStringLiteral("score_sorted"));
    // 撤销 comes back once the sort's job has ended.
    QAction* undo = MenuItem(window_->PlateMenu(), "撤销");
    QTRY_VERIFY(undo->isEnabled());
    undo->trigger();
    QTRY_COMPARE(Cell(0, kPlateNumberColumn), QString::fromUtf8("粤B10270"));
    QCOMPARE(Cell(3, kPlateNumberColumn), QString::fromUtf8("京A88888"));
  }

  // Back in list order, the run in score order asks the best first: the two
  // best are asked at once, and with "找到2个可用后停止" the run stops once
  // they answered "ok"; the low-scored rows are never asked.
  void aRunInScoreOrderAsksTheBestFirstAndStopsAfterN() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--latency-ms", "100"});
    QVERIFY2(service.Started(), service.Output().c_str());
    app_->UpdateSettings([&](Settings& s) {
      s.queryServiceUrl = service.BaseUrl() + "/query";
      s.queryAccountName = "demo";
    });
    app_->SetQueryAccessToken("tok");
    window_->CheckOrderBox()->setCurrentIndex(kScoreOrderEntry);
    QCOMPARE(window_->CheckOrderBox()->currentText(), QString::fromUtf8("评分从高到低"));
    window_->StopAfterBox()->setValue(2);
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    vk::test::Notice end;
    vk::test::ExpectNotice(end);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(end.seen, 30000);
    const std::string log = LogText();
    QVERIFY2(log.find("开始查询：8个号牌，线路1，查询服务 127.0.0.1:") != std::string::npos, log.c_str());
    // The rows in flight when the second "ok" came (the third best, perhaps)
    // finish before the totals: every row asked counts, and each was "ok".
    const bool two = log.find("已查询2个") != std::string::npos && log.find("查询结束：可用2，") != std::string::npos;
    const bool three = log.find("已查询3个") != std::string::npos && log.find("查询结束：可用3，") != std::string::npos;
    QVERIFY2(two || three, log.c_str());
    QVERIFY2(log.find("，查询顺序：评分从高到低") != std::string::npos, log.c_str());
    QVERIFY2(log.find("已找到2个可用号牌，查询停止") != std::string::npos, log.c_str());
    // 京A88888 (row 3) and 粤B66888 (row 7) first; the third best (粤B88669,
    // row 5) may have gone out when the first answer freed a slot.
    QTRY_COMPARE(PlateBack(Plates(), 3), QColor(0, 255, 0));
    QTRY_COMPARE(PlateBack(Plates(), 7), QColor(0, 255, 0));
    const QColor asked[] = {QColor(0, 255, 0), QColor(255, 0, 0), QColor(128, 128, 128), QColor(0, 0, 255)};
    for (int row : {0, 1, 2, 4, 6})
      QVERIFY2(std::find(std::begin(asked), std::end(asked), PlateBack(Plates(), row)) == std::end(asked),
               qPrintable(Cell(row, 1)));
    const HttpClientSettings http;
    const auto stats = nlohmann::json::parse(SendHttpRequest(service.BaseUrl() + "/query/stats", {.client = &http}));
    // At most the three best were asked; the stand-in counts this request too.
    QVERIFY2(stats.value("requests", 0) <= 3 + 1, stats.dump().c_str());
    vk::test::SaveScreenshot(window_, QStringLiteral("score_order_run_stopped"));
  }

  void theOrderAndTheStopComeBackAtTheNextStart() {
    QTemporaryDir data;
    const std::string folder = data.path().toStdString();
    {
      vk::test::TestWindow first;
      QVERIFY(first.Open([&](QtFrontEnd& frontEnd) { frontEnd.SetDataFolder(folder); }));
      QCOMPARE(first.Window()->CheckOrderBox()->currentIndex(), 0);  // 列表顺序 at first
      QCOMPARE(first.Window()->StopAfterBox()->value(), 0);
      first.Window()->CheckOrderBox()->setCurrentIndex(kScoreOrderEntry);
      first.Window()->StopAfterBox()->setValue(12);
      first.Close();
    }
    vk::test::TestWindow next;
    QVERIFY(next.Open([&](QtFrontEnd& frontEnd) { frontEnd.SetDataFolder(folder); }));
    QCOMPARE(next.Window()->CheckOrderBox()->currentIndex(), kScoreOrderEntry);
    QCOMPARE(next.Window()->StopAfterBox()->value(), 12);
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  ScoreTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "score_test.moc"
