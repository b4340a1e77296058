// 统计 as a user meets it: opened from the plate list's menu before a check
// against the query service stand-in, it follows the run and ends showing,
// per segment, the counts the list's rows show (read off the list's own
// colours), in the list's colours with readable text; and 导出表格… writes
// the rows of the view "显示：" shows.

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/app.h"
#include "gui_test_support.h"
#include "integration/service_process.h"
#include "lists/list_layouts.h"
#include "lists/readable_text.h"
#include "platform/posix/files.h"
#include "platform/qt/lists/statistics_view.h"
#include "platform/qt/qt_front_end.h"
#include "platform/qt/window/main_window.h"
#include "text/encoding.h"

using namespace vk;

namespace {

constexpr int kSegments = 34;  // more than the chart shows apart: the last ones are summed
const QString kNames[] = {QString::fromUtf8("可用"), QString::fromUtf8("占用"), QString::fromUtf8("逾期"),
                          QString::fromUtf8("失败"), QString::fromUtf8("未查")};

using Counts = std::array<int, 5>;

// The result a row shows, by the colour the list paints its plate cell in.
int ResultOfColour(const QColor& back) {
  if (back == QColor(0, 255, 0)) return 0;
  if (back == QColor(255, 0, 0)) return 1;
  if (back == QColor(0, 0, 255)) return 2;
  if (back == QColor(128, 128, 128)) return 3;
  return 4;
}

// Per segment (the plate but its last two characters), the counts the list's view shows.
QMap<QString, Counts> ListCounts(QAbstractItemView* list) {
  QMap<QString, Counts> counts;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QString plate = list->model()->index(row, kPlateNumberColumn).data().toString();
    ++counts[plate.chopped(2)][ResultOfColour(vk::test::PlateBack(list, row))];
  }
  return counts;
}

// What the chart shows: its segments' counts, top first, the summed rest last.
struct Shown {
  QStringList labels;
  std::vector<Counts> counts;
};

Shown ChartCounts(StatisticsView* view) {
  Shown shown;
  const QStringList labels = view->SegmentAxis()->categories();
  for (qsizetype i = labels.size() - 1; i >= 0; --i) {
    shown.labels << labels[i];
    Counts c{};
    for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot) {
      QBarSet* set = view->ResultSet(kPlateResultOrder[slot]);
      c[slot] = i < set->count() ? static_cast<int>(set->at(i)) : -1;
    }
    shown.counts.push_back(c);
  }
  return shown;
}

int Total(const Shown& shown, int slot) {
  int total = 0;
  for (const Counts& c : shown.counts) total += c[slot];
  return total;
}

}  // namespace

class StatisticsTest : public vk::test::WindowTestBase {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(OpenWindow());
    vk::test::ShowPage(window_, 2);
  }

  void cleanup() { CloseWindow(); }

  void theChartFollowsACheckAndEndsWithTheListsCounts() {
    vk::test::ServiceProcess service({"--query-token", "tok", "--query-ending", "7=已占用", "--query-fault",
                                      "粤B10000=drop", "--latency-ms", "60"});
    QVERIFY2(service.Started(), service.Output().c_str());
    app_->UpdateSettings([&](Settings& s) {
      s.queryServiceUrl = service.BaseUrl() + "/query";
      s.queryAccountName = "demo";
    });
    app_->SetQueryAccessToken("tok");
    app_->Overdue().Append({Gbk("粤B10101"), Gbk("粤B13301")});
    // Segment 粤B1nn holds nn % 5 + 1 plates ending 0… (available) and one ending 7 (taken).
    std::vector<ListRow> rows;
    for (int segment = 0; segment < kSegments; ++segment)
      for (int last : std::vector<int>{0, 1, 2, 3, 4, 7}) {
        if (last != 7 && last > segment % 5) continue;
        ListRow row;
        row.texts[kPlateNumberColumn] = Gbk("粤B1") + QString::asprintf("%02d%02d", segment, last).toStdString();
        rows.push_back(row);
      }
    app_->Plates().AppendRows(rows);
    QAbstractItemView* list = window_->PlateList();
    QTRY_COMPARE(list->model()->rowCount(), static_cast<int>(rows.size()));

    vk::test::ChooseFromMenu(list, window_->PlateMenu(), "统计");
    StatisticsView* view = nullptr;
    QTRY_VERIFY((view = window_->findChild<StatisticsView*>(QString::fromUtf8("统计"))) && view->isVisible());
    QTRY_COMPARE(Total(ChartCounts(view), 4), static_cast<int>(rows.size()));  // nothing checked yet
    QCOMPARE(view->Totals()->text().contains(QString::fromUtf8("共%1个号牌").arg(rows.size())), true);

    QString notice;
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      notice = box->text();
      box->accept();
    });
    QPushButton* start = window_->Button("超级按钮_开始查询");
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    // While the run goes on, the chart shows part of the list answered.
    QTRY_VERIFY_WITH_TIMEOUT(Total(ChartCounts(view), 0) > 0 && Total(ChartCounts(view), 4) > 0, 20000);
    vk::test::SaveScreenshot(view, QStringLiteral("statistics_during_check"));
    QTRY_VERIFY_WITH_TIMEOUT(notice == QString::fromUtf8("查询结束！"), 60000);

    // The list's counts per segment, most available first (then most rows), the rest summed.
    const QMap<QString, Counts> listCounts = ListCounts(list);
    std::vector<std::pair<QString, Counts>> ordered(listCounts.keyValueBegin(), listCounts.keyValueEnd());
    const auto rowsOf = [](const Counts& c) { return c[0] + c[1] + c[2] + c[3] + c[4]; };
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
      if (a.second[0] != b.second[0]) return a.second[0] > b.second[0];
      if (rowsOf(a.second) != rowsOf(b.second)) return rowsOf(a.second) > rowsOf(b.second);
      return a.first < b.first;
    });
    QCOMPARE(static_cast<int>(ordered.size()), kSegments);
    Shown expected;
    Counts rest{};
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      if (i < kShownSegments) {
        expected.labels << ordered[i].first + QString::fromUtf8("‥");
        expected.counts.push_back(ordered[i].second);
      } else {
        for (int slot = 0; slot < 5; ++slot) rest[slot] += ordered[i].second[slot];
      }
    }
    expected.labels << QString::fromUtf8("其他%1个号段").arg(kSegments - kShownSegments);
    expected.counts.push_back(rest);
    QTRY_VERIFY_WITH_TIMEOUT(ChartCounts(view).counts == expected.counts, 5000);
    QCOMPARE(ChartCounts(view).labels, expected.labels);
    // Every kind of result is there: taken (…7), overdue (粤B10101, 粤B13301), failed (粤B10000).
    const Shown shown = ChartCounts(view);
    QCOMPARE(Total(shown, 1), kSegments);
    QCOMPARE(Total(shown, 2), 2);
    QCOMPARE(Total(shown, 3), 1);
    QCOMPARE(Total(shown, 4), 0);
    QCOMPARE(Total(shown, 0), window_->AvailableLabel()->text().toInt());
    const QString totals = view->Totals()->text();
    for (int slot = 0; slot < 5; ++slot)
      QVERIFY2(totals.contains(kNames[slot] + QStringLiteral(" ") + QString::number(Total(shown, slot))),
               qPrintable(totals));

    // The list's colours, and text that reads on each (4.5 : 1 at least).
    for (std::size_t slot = 0; slot < kPlateResultOrder.size(); ++slot) {
      QBarSet* set = view->ResultSet(kPlateResultOrder[slot]);
      QCOMPARE(set->label(), kNames[slot]);
      const QColor back = set->color(), text = set->labelColor();
      const auto colour = [](const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); };
      QVERIFY2(ContrastRatio(colour(text), colour(back)) >= kReadableContrast, qPrintable(set->label()));
    }
    QCOMPARE(view->ResultSet(PlateResult::Available)->color(), vk::test::PlateBack(list, 2));  // 粤B10100
    QCOMPARE(view->ResultSet(PlateResult::Overdue)->color(), QColor(0, 0, 255));
    QCOMPARE(view->ResultSet(PlateResult::Overdue)->labelColor(), QColor(255, 255, 255));
    vk::test::SaveScreenshot(view, QStringLiteral("statistics_after_check"));

    // The menu's 统计 again brings the same view to the front.
    vk::test::ChooseFromMenu(list, window_->PlateMenu(), "统计");
    QCOMPARE(window_->findChildren<StatisticsView*>().size(), 1);
  }

  void exportTableWritesTheRowsTheViewShows() {
    QTemporaryDir folder;
    for (const char* plate : {"粤B12345", "粤B12346", "粤B12347"}) {
      ListRow row;
      row.texts[kPlateNumberColumn] = Gbk(plate);
      row.texts[kNoteColumn] = "@note";
      app_->Plates().Append(row);
    }
    app_->Plates().SetValue(app_->Plates().IdAt(1), kAvailable);
    QTRY_COMPARE(window_->PlateList()->model()->rowCount(), 3);
    window_->ViewFilterBox()->setCurrentIndex(1);  // 可用
    const QString target = folder.filePath(QStringLiteral("表.csv"));
    vk::test::Notice exported;
    QString suffix;
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
      suffix = dialog->defaultSuffix();
      vk::test::ExpectNotice(exported);
      vk::test::ChooseFile(dialog, target);
    });
    vk::test::ChooseFromMenu(window_->PlateList(), window_->PlateMenu(), "导出表格…");
    QTRY_VERIFY_WITH_TIMEOUT(exported.seen, 20000);
    QCOMPARE(suffix, QStringLiteral("xlsx"));
    QCOMPARE(exported.text, QString::fromUtf8("已导出到>") + target);
    std::string bytes;
    QVERIFY(ReadWholeFile(target.toStdString(), bytes));
    QCOMPARE(QString::fromStdString(bytes), QString::fromUtf8("\xEF\xBB\xBF序号,号牌,备注,结果,评分,查询时间\r\n2,粤B12346,'@note,可用,55,\r\n"));
    QVERIFY(GbkToUtf8(app_->LogBox().LogText()).find("导出表格完成：1行已写入>") != std::string::npos);
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  StatisticsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "statistics_test.moc"
