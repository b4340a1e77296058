// Looking at the plate list on "查号" without changing it: the view filter
// 组合框_显示, the find line (Ctrl+F), and how results read when selected.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractItemView>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <optional>

#include "app/app.h"
#include "fakes/fake_ports.h"
#include "gui_test_support.h"
#include "lists/list_layouts.h"
#include "lists/list_commands.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/window/main_window.h"
#include "text/encoding.h"

using namespace vk;
using vk::test::Named;

namespace {

enum Entry { kAll = 0, kAvailableEntry, kTakenEntry, kOverdueEntry, kFailedEntry, kUncheckedEntry };

// A row as a check run leaves it.
struct Result {
  int value;
  std::optional<Colour> back;
};
const Result kUnchecked{kNoAnswer, std::nullopt};
const Result kOk{kAvailable, kGreen};
const Result kTakenRow{kTaken, kRed};
const Result kOverdue{kNoAnswer, kBlue};
const Result kFailed{kNoAnswer, kGrey};

void Give(ListModel& plates, std::size_t index, const Result& result) {
  const RowId id = plates.IdAt(index);
  plates.SetValue(id, result.value);
  if (result.back) plates.SetCellColour(id, kPlateNumberColumn, kBlack, *result.back, true);
}

}  // namespace

class PlateViewTest : public vk::test::WindowTestBase {
  Q_OBJECT

 private:

  QAbstractItemView* List() { return window_->PlateList(); }
  ListTableModel* Model() { return ReportListModel(window_->PlateList()); }

  void AddPlates(const std::vector<const char*>& plates, const std::vector<Result>& results = {}) {
    std::vector<ListRow> rows(plates.size());
    for (std::size_t i = 0; i < plates.size(); ++i) rows[i].texts[kPlateNumberColumn] = Gbk(plates[i]);
    const std::size_t first = app_->Plates().RowCount();
    app_->Plates().AppendRows(rows);
    for (std::size_t i = 0; i < results.size(); ++i) Give(app_->Plates(), first + i, results[i]);
  }

  // The plates the view shows, top to bottom, once it has caught up.
  QStringList Shown() {
    QStringList plates;
    for (int row = 0; row < List()->model()->rowCount(); ++row)
      plates << List()->model()->index(row, kPlateNumberColumn).data().toString();
    return plates;
  }

  void ShowEntry(int entry) {
    window_->ViewFilterBox()->setCurrentIndex(entry);
    QTRY_VERIFY(!Model()->LookingThroughRows());
  }

  QString Current() { return List()->currentIndex().siblingAtColumn(kPlateNumberColumn).data().toString(); }

 private slots:
  void init() {
    QVERIFY(OpenWindow());
    vk::test::ShowPage(window_, 2);
  }
  void cleanup() { CloseWindow(); }

  void theViewFilterShowsTheRowsOfOneResult_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("plates");
    QTest::newRow("全部") << int(kAll) << QStringList{"粤B00001", "粤B00002", "粤B00003", "粤B00004", "粤B00005", "粤B00006"};
    QTest::newRow("可用") << int(kAvailableEntry) << QStringList{"粤B00001", "粤B00006"};
    QTest::newRow("占用") << int(kTakenEntry) << QStringList{"粤B00002"};
    QTest::newRow("逾期") << int(kOverdueEntry) << QStringList{"粤B00003"};
    QTest::newRow("失败") << int(kFailedEntry) << QStringList{"粤B00004"};
    QTest::newRow("未查") << int(kUncheckedEntry) << QStringList{"粤B00005"};
  }

  void theViewFilterShowsTheRowsOfOneResult() {
    QFETCH(int, entry);
    QFETCH(QStringList, plates);
    QCOMPARE(window_->ViewFilterBox()->itemText(entry), QString::fromUtf8(QTest::currentDataTag()));
    AddPlates({"粤B00001", "粤B00002", "粤B00003", "粤B00004", "粤B00005", "粤B00006"},
              {kOk, kTakenRow, kOverdue, kFailed, kUnchecked, kOk});
    QTRY_COMPARE(List()->model()->rowCount(), 6);
    ShowEntry(entry);
    QCOMPARE(Shown(), plates);
    QCOMPARE(app_->Plates().RowCount(), 6u);  // the list keeps every row
  }

  // The view follows the list: rows enter and leave as their results change,
  // rows are renumbered and removed; ticks and commands reach the list's rows.
  void theFilteredViewFollowsTheListAndWorksOnItsRows() {
    AddPlates({"粤B00001", "粤B00002", "粤B00003", "粤B00004"}, {kOk, kUnchecked, kTakenRow, kOk});
    ShowEntry(kAvailableEntry);
    QCOMPARE(Shown(), (QStringList{"粤B00001", "粤B00004"}));
    QCOMPARE(List()->model()->index(1, kRowNumberColumn).data().toString(), QStringLiteral("4"));

    ListModel& plates = app_->Plates();
    Give(plates, 1, kOk);  // answered meanwhile: it enters, in list order
    QTRY_COMPARE(Shown(), (QStringList{"粤B00001", "粤B00002", "粤B00004"}));
    Give(plates, 0, kTakenRow);  // and one leaves
    QTRY_COMPARE(Shown(), (QStringList{"粤B00002", "粤B00004"}));
    AddPlates({"粤B00005", "粤B00006"}, {kOk, kFailed});
    QTRY_COMPARE(Shown(), (QStringList{"粤B00002", "粤B00004", "粤B00005"}));

    // A tick in the filtered view lands on the row it shows.
    vk::test::ClickCheckBox(List(), 1);
    QTRY_VERIFY(plates.Row(plates.IdAt(3))->checked);
    QCOMPARE(plates.Row(plates.IdAt(1))->checked, false);
    // Deleting the ticked row renumbers the rest.
    DeleteCheckedPlates(plates);
    QTRY_COMPARE(Shown(), (QStringList{"粤B00002", "粤B00005"}));
    QTRY_COMPARE(List()->model()->index(1, kRowNumberColumn).data().toString(), QStringLiteral("4"));

    // A new check run clears every result: the 可用 view empties, then fills as answers come.
    plates.SetAllValues(kNoAnswer);
    plates.ClearCellColours();
    QTRY_COMPARE(Shown(), QStringList{});
    Give(plates, 3, kOk);
    QTRY_COMPARE(Shown(), QStringList{"粤B00005"});

    ShowEntry(kAll);
    QCOMPARE(Shown().size(), 5);
  }

  // The export of available plates and the list's commands work on every
  // row, whatever the view shows.
  void exportsAndCommandsTakeTheWholeList() {
    AddPlates({"粤B00001", "粤B00002", "粤B00003"}, {kOk, kTakenRow, kOk});
    ShowEntry(kTakenEntry);
    QCOMPARE(Shown(), QStringList{"粤B00002"});
    QTemporaryDir folder;
    auto dialog = std::make_shared<test::FakeFileDialog>();
    dialog->answer = (folder.path() + "/available.txt").toStdString();
    app_->SetFileDialog(dialog);
    vk::test::Notice notice;
    vk::test::ExpectNotice(notice);
    window_->Button("超级按钮_导出号牌")->click();
    QTRY_VERIFY(notice.seen);
    QFile file(folder.path() + "/available.txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromStdString(Gbk("粤B00001\r\n粤B00003\r\n")));

    SelectAllRows(app_->Plates());
    for (std::size_t i = 0; i < 3; ++i) QVERIFY(app_->Plates().RowAt(i)->checked);
    QCOMPARE(Shown(), QStringList{"粤B00002"});
  }

  // Ctrl+F: the next plate holding the text, Enter for the one after, round
  // from the top with a note, a note when none holds it, Escape closes.
  void findSelectsTheNextPlateHoldingTheText() {
    AddPlates({"粤B12345", "京A88888", "粤B88123", "粤C00001"});
    QTRY_COMPARE(List()->model()->rowCount(), 4);
    QVERIFY(!window_->FindBar()->isVisible());
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(window_->FindBar()->isVisible());
    QLineEdit* edit = window_->FindEdit();
    QTRY_VERIFY(edit->hasFocus());
    QLabel* note = window_->FindNote();

    QTest::keyClicks(edit, QStringLiteral("88"));
    QTRY_COMPARE(Current(), QString::fromUtf8("京A88888"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(Current(), QString::fromUtf8("粤B88123"));
    QCOMPARE(note->text(), QString());
    QTest::keyClick(edit, Qt::Key_Return);  // past the end: round from the top
    QTRY_COMPARE(Current(), QString::fromUtf8("京A88888"));
    QCOMPARE(note->text(), QString::fromUtf8("已到列表末尾，从头继续查找"));
    QVERIFY(List()->selectionModel()->isRowSelected(1, {}));

    edit->clear();
    // Chinese comes from the input method, as its commit; letters match in either case.
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("粤"));
    QApplication::sendEvent(edit, &typed);
    QTest::keyClicks(edit, QStringLiteral("c"));
    QCOMPARE(edit->text(), QString::fromUtf8("粤c"));
    QTRY_COMPARE(Current(), QString::fromUtf8("粤C00001"));
    edit->clear();
    QApplication::clipboard()->setText(QString::fromUtf8("京A8"));
    edit->paste();
    QTRY_COMPARE(Current(), QString::fromUtf8("京A88888"));

    edit->setText(QStringLiteral("777"));
    QTRY_COMPARE(note->text(), QString::fromUtf8("没有找到包含“777”的号牌"));
    QCOMPARE(Current(), QString::fromUtf8("京A88888"));

    // Only rows the view shows are found.
    Give(app_->Plates(), 2, kOk);
    ShowEntry(kAvailableEntry);
    edit->setText(QStringLiteral("88"));
    QTRY_COMPARE(Current(), QString::fromUtf8("粤B88123"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(note->text(), QString::fromUtf8("已到列表末尾，从头继续查找"));
    QCOMPARE(Current(), QString::fromUtf8("粤B88123"));

    QTest::keyClick(edit, Qt::Key_Escape);
    QTRY_VERIFY(!window_->FindBar()->isVisible());
  }

  // The colours stay as they are; the text on them reads (white on the
  // overdue blue), and a selected row keeps its result colour with a mark.
  void resultsReadAndStayVisibleWhenSelected() {
    AddPlates({"粤B00001", "粤B00002", "粤B00003", "粤B00004"}, {kOk, kTakenRow, kOverdue, kFailed});
    QTRY_COMPARE(List()->model()->rowCount(), 4);
    const auto text = [this](int row) {
      return List()->model()->index(row, kPlateNumberColumn).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    QTRY_COMPARE(vk::test::PlateBack(List(), 2), QColor(0, 0, 255));
    QCOMPARE(text(2), QColor(255, 255, 255));
    for (int row : {0, 1, 3}) QCOMPARE(text(row), QColor(0, 0, 0));

    List()->selectionModel()->select(List()->model()->index(2, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTRY_VERIFY(List()->selectionModel()->isRowSelected(2, {}));
    const QImage picture = List()->viewport()->grab().toImage();
    const QRect plateCell = List()->visualRect(List()->model()->index(2, kPlateNumberColumn));
    const QRect noteCell = List()->visualRect(List()->model()->index(2, kNoteColumn));
    // Right of the text, inside the mark: the result's colour; the mark: the text's colour.
    QCOMPARE(picture.pixelColor(plateCell.right() - 6, plateCell.center().y()), QColor(0, 0, 255));
    QCOMPARE(picture.pixelColor(plateCell.right() - 1, plateCell.center().y()), QColor(255, 255, 255));
    // The row's other cells show the selection.
    QVERIFY(picture.pixelColor(noteCell.right() - 6, noteCell.center().y()) != QColor(255, 255, 255));
  }

  void screenshotOfALargerWindowWithAFilteredView() {
    window_->resize(1240, 900);
    QTRY_COMPARE(window_->size(), QSize(1240, 900));
    std::vector<const char*> plates;
    std::vector<Result> results;
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (int i = 0; i < 40; ++i) n.push_back("粤B" + std::to_string(10000 + i * 37));
      return n;
    }();
    const Result cycle[] = {kOk, kTakenRow, kOverdue, kFailed, kOk, kUnchecked};
    for (int i = 0; i < 40; ++i) {
      plates.push_back(names[i].c_str());
      results.push_back(cycle[i % 6]);
    }
    AddPlates(plates, results);
    QTRY_COMPARE(List()->model()->rowCount(), 40);
    List()->selectionModel()->select(QItemSelection(List()->model()->index(1, 0), List()->model()->index(3, 2)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vk::test::SaveScreenshot(window_, QStringLiteral("plate_view_all_selected"));
    ShowEntry(kAvailableEntry);
    QTRY_COMPARE(List()->model()->rowCount(), 13);  // rows 0, 4, 6, 10 … 36 of the 40
    // The third shown row current and selected, as a click leaves it.
    List()->selectionModel()->setCurrentIndex(List()->model()->index(2, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(Current(), QString::fromUtf8("粤B10222"));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(window_->FindBar()->isVisible());
    // From the current row on, the first shown plate holding "11": 粤B11036
    // (the tenth shown), not 粤B10111 above it, which 可用 does not show.
    window_->FindEdit()->setText(QStringLiteral("11"));
    QTRY_COMPARE(Current(), QString::fromUtf8("粤B11036"));
    QCOMPARE(List()->currentIndex().row(), 9);
    QCOMPARE(List()->selectionModel()->selectedRows().size(), 1);
    QVERIFY(List()->selectionModel()->isRowSelected(9, {}));
    QVERIFY(!vk::test::SaveScreenshot(window_, QStringLiteral("plate_view_available_found")).isEmpty());
    vk::test::ShowPage(window_, 1);  // the other pages grow with the window too
    vk::test::SaveScreenshot(window_, QStringLiteral("larger_window_filter_page"));
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  vk::InstallChineseTranslations();
  PlateViewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "plate_view_test.moc"
