// The two lists as a user meets them: ticking segments, "筛选号牌", the popup
// menus of both lists, import and export through the file dialog, cell colours.

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QAbstractItemView>
#include <QLabel>
#include <optional>
#include <string_view>
#include <thread>

#include "text/encoding.h"
#include "fakes/thread_launchers.h"
#include "gui_test_support.h"
#include "lists/list_layouts.h"
#include "platform/posix/files.h"
#include "platform/qt/chinese_interface.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/qt_front_end.h"
#include "platform/qt/window/tab_control.h"

using namespace vk;
using vk::test::ChooseFile;
using vk::test::ChooseFromMenu;
using vk::test::ClickCheckBox;
using vk::test::ExpectNotice;
using vk::test::Named;
using vk::test::ShowPage;
using vk::test::Notice;

namespace {

// Reads the model behind the view instead of the painted cell, so hidden or scrolled-off rows can
// be checked too. A role without data gives an empty string, which then fails the comparison in
// the calling test.
QString Cell(QAbstractItemView* view, int row, int column, int role = Qt::DisplayRole) {
  return view->model()->index(row, column).data(role).toString();
}

// The tick lives in column 0 as its check state. A missing or partial state counts as not ticked.
bool IsTicked(QAbstractItemView* view, int row) {
  return view->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

// Right-clicks the list and picks an item of the menu that pops up.
ListRow Segment(const char* segment, const char* date) {
  // The texts go in as given: the segments and dates used here are ASCII, whose bytes are the same
  // in GBK. Plate, whose texts hold Chinese characters, has to convert them.
  ListRow row;
  row.texts[kSegmentTextColumn] = segment;
  row.texts[kReleaseDateColumn] = date;
  return row;
}

// The list holds its texts as GBK while these literals are UTF-8, hence both conversions. Cell
// gives the same text back as Unicode, so the tests compare with UTF-8 literals. The default note
// is a plain date for tests that do not look at it.
ListRow Plate(const char* plate, const char* note = "2019-05-23") {
  ListRow row;
  row.texts[kPlateNumberColumn] = Gbk(plate);
  row.texts[kNoteColumn] = Gbk(note);
  return row;
}

}  // namespace

// Runs each test in a fresh window: init opens it and cleanup destroys it, so rows, ticks and
// typed text do not pass from one test to the next. Tests mostly put rows straight into the app's
// lists, then click in the window and compare what the views show. The views catch up through the
// event loop, which is why a change is usually awaited with a QTRY macro before plain comparisons
// follow. Answers to dialogs are armed before the click that opens them.
class ListsTest : public vk::test::WindowTestBase {
  Q_OBJECT

 private:
  // The window owns both views. init sets the pointers afresh, and between cleanup and the next
  // init they must not be used.
  QAbstractItemView* segments_ = nullptr;
  QAbstractItemView* plates_ = nullptr;

  // Opens the drop-down beside "号型：" and clicks the preset with that caption.
  void PickShapePreset(const char* caption) {
    // A failed check in this helper returns from the helper alone and the calling test runs on, so
    // the caller has to check the resulting text itself.
    auto* presets = Named<QComboBox>(window_, "组合框_号型");
    QVERIFY(presets);
    const int index = presets->findText(QString::fromUtf8(caption));
    QVERIFY2(index >= 0, caption);
    presets->showPopup();
    QAbstractItemView* list = presets->view();
    QTRY_VERIFY(list->isVisible());
    vk::test::SaveScreenshot(list->window(), QStringLiteral("lists_shape_presets"));
    // The item's rectangle is asked for only once the drop-down is visible, since the click needs
    // the place where the opened list has laid the item out. It is in viewport coordinates, so the
    // click goes to the viewport.
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(presets->currentIndex(), -1);  // back to its prompt
  }

 private slots:
  // A failed check here keeps the test function from running, so the tests may rely on the window,
  // both views and the filled region box.
  void init() {
    QVERIFY(OpenWindow());
    segments_ = window_->SegmentList();
    plates_ = window_->PlateList();
    // The filter reads the region box, which the loader fills.
    QTRY_COMPARE_WITH_TIMEOUT(window_->RegionBox()->count(), 53, 20000);
    // Page 1 holds the segment list and the filter's boxes. Tests that work on the plate list
    // switch to page 2 first.
    ShowPage(window_, 1);
  }

  // Runs after a failed test as well. app_ and both view pointers keep their old values although
  // what they point to is gone; the next init replaces them.
  void cleanup() { CloseWindow(); }

  // Three segments with the outer two ticked: the middle one shows that the filter goes by the
  // ticks and not by the position or number of rows.
  void tickedSegmentsBecomePlatesWithTheRegionsProvince() {
    // The rows go into the app's list, not the view, so the row count is awaited before a cell is
    // read or clicked.
    app_->Segments().AppendRows({Segment("D123A0 ~ D132A9", "2019-05-23"), Segment("E123A0 ~ E132A9", "2019-05-24"),
                                 Segment("F123A0 ~ F132A9", "2019-05-25")});
    QTRY_COMPARE(segments_->model()->rowCount(), 3);
    QCOMPARE(Cell(segments_, 1, 0), QStringLiteral("E123A0 ~ E132A9"));
    QCOMPARE(Cell(segments_, 1, 1), QStringLiteral("2019-05-24"));
    ClickCheckBox(segments_, 0);
    ClickCheckBox(segments_, 2);
    QVERIFY(IsTicked(segments_, 0) && !IsTicked(segments_, 1) && IsTicked(segments_, 2));
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_filter_page"));

    window_->RegionBox()->setCurrentIndex(40);  // 广东-粤O
    // Typed keys are added to what the box already holds, so it is emptied first.
    auto* include = Named<QLineEdit>(window_, "编辑框1");
    include->clear();
    QTest::keyClicks(include, "69");
    Notice done;
    ExpectNotice(done);
    QTest::mouseClick(window_->Button("超级按钮_筛选号牌"), Qt::LeftButton);
    // The wait keeps the event loop running, which the timer that answers the notice needs in
    // order to fire. Only after that is the notice's text filled in.
    QTRY_VERIFY_WITH_TIMEOUT(done.seen, 20000);

    QCOMPARE(done.text, QString::fromUtf8("筛选完毕！"));
    QCOMPARE(done.title, QString::fromUtf8("温馨提示："));
    QCOMPARE(done.icon, QMessageBox::Information);
    QCOMPARE(window_->Tabs()->CurrentPage(), 2);
    // D123A0 ~ D132A9 stands for the numbers 1230 to 1329, and only 1269 holds "69". The ticked D
    // and F segments therefore give one plate each, 粤D126A9 and 粤F126A9; the E segment would have
    // added a third.
    QTRY_COMPARE(plates_->model()->rowCount(), 2);
    // Column 0 shows the row's number counted from 1, column 1 the plate, and column 2 the release
    // date taken over from the segment.
    QCOMPARE(Cell(plates_, 0, 0), QStringLiteral("1"));
    QCOMPARE(Cell(plates_, 0, 1), QString::fromUtf8("粤D126A9"));
    QCOMPARE(Cell(plates_, 0, 2), QStringLiteral("2019-05-23"));
    QCOMPARE(Cell(plates_, 1, 1), QString::fromUtf8("粤F126A9"));
    // The segments' ticks are not carried over: a new plate starts unticked.
    QVERIFY(!IsTicked(plates_, 0));
    // The commands have to be usable again once the run has ended, or a second filter could not be
    // started.
    QVERIFY(window_->Button("超级按钮_筛选号牌")->isEnabled());
    QVERIFY(window_->Button("按钮3")->isEnabled());
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_after_filter"));
  }

  // The shapes typed into "号型：" and picked from the drop-down beside it
  // reach the filter: only candidates that fit a shape become plates.
  void shapesOfTheBoxAndItsPresetsFilterTheCandidates() {
    app_->Segments().AppendRows({Segment("D110A0 ~ D119A9", "2019-05-23")});
    QTRY_COMPARE(segments_->model()->rowCount(), 1);
    ClickCheckBox(segments_, 0);
    window_->RegionBox()->setCurrentIndex(40);  // 广东-粤O
    // Both digit boxes are emptied so that the shapes alone decide which candidates stay.
    Named<QLineEdit>(window_, "编辑框1")->clear();
    Named<QLineEdit>(window_, "编辑框2")->clear();
    auto* shapes = Named<QLineEdit>(window_, "编辑框_号型");
    QVERIFY(shapes);
    QCOMPARE(shapes->text(), QString());  // empty at first: the filter is as before
    QTest::keyClicks(shapes, "AABB");
    // The preset is added to what was typed, after a comma, and does not replace it: "AABB"
    // becomes "AABB,+3".
    PickShapePreset("顺子 (+3)");
    QCOMPARE(shapes->text(), QStringLiteral("AABB,+3"));
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_filter_page_shapes"));

    Notice done;
    ExpectNotice(done);
    QTest::mouseClick(window_->Button("超级按钮_筛选号牌"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done.seen, 20000);
    QCOMPARE(done.text, QString::fromUtf8("筛选完毕！"));
    // 1100 … 1199: AABB fits 11BB but for 1111, +3 fits 1123.
    QTRY_COMPARE(plates_->model()->rowCount(), 10);
    // AABB gives nine plates, 1100 and 1122 to 1199 in steps of 11, and +3 adds 1123. A candidate
    // needs to fit just one of the shapes. The plates come in number order, so 1123 stands between
    // 1122 and 1133 and not after the AABB plates.
    QStringList plates;
    for (int row = 0; row < 10; ++row) plates << Cell(plates_, row, 1);
    QCOMPARE(plates.join(' '), QString::fromUtf8("粤D110A0 粤D112A2 粤D112A3 粤D113A3 粤D114A4 粤D115A5 粤D116A6 "
                                                 "粤D117A7 粤D118A8 粤D119A9"));
  }

  // One unreadable shape refuses the whole run: the valid AABB beside it must not be applied
  // alone, as the user would then get plates by half of the rule typed.
  void aRefusedShapeShowsOneWarningAndFiltersNothing() {
    app_->Segments().AppendRows({Segment("D110A0 ~ D119A9", "2019-05-23")});
    QTRY_COMPARE(segments_->model()->rowCount(), 1);
    ClickCheckBox(segments_, 0);
    QTest::keyClicks(Named<QLineEdit>(window_, "编辑框_号型"), "AABB,+2");

    Notice refused;
    ExpectNotice(refused);
    QTest::mouseClick(window_->Button("超级按钮_筛选号牌"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(refused.seen, 20000);
    QVERIFY2(refused.text.startsWith(QString::fromUtf8("号型“+2”无法识别")), qPrintable(refused.text));
    QCOMPARE(refused.icon, QMessageBox::Warning);
    auto* log = Named<QPlainTextEdit>(window_, "编辑框_日志");
    QTRY_VERIFY(log->toPlainText().contains(QString::fromUtf8("筛选号牌：号型“+2”无法识别，未筛选")));
    // The button coming back marks the end of the run. The checks that something did not happen
    // come after it, since before that they could pass merely because the run was still going.
    QTRY_VERIFY(window_->Button("超级按钮_筛选号牌")->isEnabled());
    QVERIFY(!log->toPlainText().contains(QString::fromUtf8("筛选号牌：生成")));
    // A second message box would be the active modal widget now, as the first has already been
    // answered.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(plates_->model()->rowCount(), 0);
    QCOMPARE(window_->Tabs()->CurrentPage(), 1);
  }

  // Checks the menu's items and their order first, then what both of them do to the ticks.
  void segmentMenuSelectsAllAndInverts() {
    QMenu* menu = window_->SegmentMenu();
    QCOMPARE(menu->objectName(), QString::fromUtf8("菜单2"));
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    QCOMPARE(items, (QStringList{QString::fromUtf8("全选"), QString::fromUtf8("反选")}));

    app_->Segments().AppendRows({Segment("A", "1"), Segment("B", "2"), Segment("C", "3")});
    QTRY_COMPARE(segments_->model()->rowCount(), 3);
    // Only the middle row is ticked, so inverting must give ticked, unticked, ticked. "全选" must
    // then tick all three; had it inverted again, only the middle row would be ticked.
    ClickCheckBox(segments_, 1);
    ChooseFromMenu(segments_, menu, "反选");
    QTRY_VERIFY(IsTicked(segments_, 0) && !IsTicked(segments_, 1) && IsTicked(segments_, 2));
    ChooseFromMenu(segments_, menu, "全选");
    QTRY_VERIFY(IsTicked(segments_, 0) && IsTicked(segments_, 1) && IsTicked(segments_, 2));
  }

  // One list goes through delete, deduplicate and clear in turn, each step starting from the rows
  // the step before left. The plates end in 1, 2, 1, 3, 4; deleting the second row leaves 1, 1, 3,
  // 4, and removing duplicates leaves 1, 3, 4.
  void plateMenuDeletesDeduplicatesAndClears() {
    ShowPage(window_, 2);
    QMenu* menu = window_->PlateMenu();
    QCOMPARE(menu->objectName(), QString::fromUtf8("菜单"));
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    // The texts are joined with "|", so the empty place between "查找" and "统计" is an action without
    // text.
    QCOMPARE(items.join('|'), QString::fromUtf8("全选|反选|删除选中|全部删除|去除重复|导入号码[一行一个]|导出失败号码|导出选中|导出表格…|重查失败|按结果排序|撤销|查找||统计"));

    ListModel& plates = app_->Plates();
    // AppendRows returns the id of the first new row and the ids of a batch run on from it, so
    // first + 3 is the fourth row, 粤B00003. Ids stay with their rows, while row positions shift
    // when rows are deleted.
    const RowId first = plates.AppendRows(
        {Plate("粤B00001"), Plate("粤B00002"), Plate("粤B00001"), Plate("粤B00003"), Plate("粤B00004")});
    plates.SetCellColour(first + 3, kPlateNumberColumn, kBlack, kGreen, true);
    QTRY_COMPARE(plates_->model()->rowCount(), 5);

    ClickCheckBox(plates_, 1);
    ChooseFromMenu(plates_, menu, "删除选中");
    QTRY_COMPARE(plates_->model()->rowCount(), 4);
    // The row below moved up into the deleted one's place, and the row numbers are counted afresh:
    // the last of four rows shows 4.
    QCOMPARE(Cell(plates_, 1, 1), QString::fromUtf8("粤B00001"));
    QCOMPARE(Cell(plates_, 3, 0), QStringLiteral("4"));
    // 粤B00003 moved up one row and took its green along.
    QCOMPARE(Cell(plates_, 2, 1), QString::fromUtf8("粤B00003"));
    QCOMPARE(plates_->model()->index(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));

    ChooseFromMenu(plates_, menu, "去除重复");
    // The first 粤B00001 stays and the later one goes, so 粤B00003 moves up to the second row.
    QTRY_COMPARE(plates_->model()->rowCount(), 3);
    QCOMPARE(Cell(plates_, 1, 1), QString::fromUtf8("粤B00003"));

    // The green row is a result: "全部删除" asks first, and shows nothing
    // busy before the answer.
    QString question;
    bool busyWhileAsking = true;
    // The flag starts as true so that the test fails if the question was never answered. The
    // lambda writes to this function's variables; the list is emptied only after "是", so the wait
    // for zero rows keeps them alive until it has run.
    vk::test::AnswerNextMessageBox([&](QMessageBox* box) {
      question = box->text();
      busyWhileAsking = Named<QWidget>(window_, "号牌列表_进行中")->isVisible();
      vk::test::Press(box, QString::fromUtf8("是"));
    });
    ChooseFromMenu(plates_, menu, "全部删除");
    QTRY_COMPARE(plates_->model()->rowCount(), 0);
    QVERIFY2(question.contains(QString::fromUtf8("确定要全部删除吗？")), qPrintable(question));
    QVERIFY(!busyWhileAsking);
    // The new row takes the first place, held until the clearing by a row of another plate.
    plates.Append(Plate("粤B00005"));
    QTRY_COMPARE(plates_->model()->rowCount(), 1);
    QVERIFY(!plates_->model()->index(0, 1).data(Qt::BackgroundRole).isValid());  // no stale colour
  }

  // Under the list: how many rows the list holds, and with a view filter how
  // many it shows; imported rows are scrolled into view; "查找" in the menu
  // opens the find line.
  void theListSaysHowManyAndShowsWhatWasImported() {
    ShowPage(window_, 2);
    // The 300 rows carry the same plate. Adding rows does not drop duplicates, so the count must
    // say 300.
    std::vector<ListRow> rows(300, Plate("京A00000"));
    app_->Plates().AppendRows(std::move(rows));
    QLabel* count = window_->PlateCountLabel();
    QTRY_COMPARE(count->text(), QString::fromUtf8("共300个号牌"));
    // None of the rows has a result yet, so the view shows none while the list still holds 300.
    // The label has to tell these two numbers apart.
    window_->ViewFilterBox()->setCurrentIndex(1);  // 可用: none yet
    QTRY_COMPARE(count->text(), QString::fromUtf8("共300个号牌，显示0个"));
    window_->ViewFilterBox()->setCurrentIndex(0);
    QTRY_COMPARE(count->text(), QString::fromUtf8("共300个号牌"));

    QTemporaryDir folder;
    const QString imported = folder.filePath(QStringLiteral("plates.txt"));
    // The last line ends with a line break, which must not count as a third, empty plate: 300 rows
    // become 302. The first imported row then has index 300, as indexes count from 0.
    QVERIFY(WriteWholeFile(imported.toStdString(), "粤A12345\n粤A12346\n"));
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, imported); });
    ChooseFromMenu(plates_, window_->PlateMenu(), "导入号码[一行一个]");
    QTRY_COMPARE(count->text(), QString::fromUtf8("共302个号牌"));
    // The first imported row is in view (the list showed its top before).
    QTRY_VERIFY(plates_->viewport()->rect().contains(plates_->visualRect(plates_->model()->index(300, kPlateNumberColumn))));
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_imported_rows_in_view"));

    ChooseFromMenu(plates_, window_->PlateMenu(), "查找");
    QTRY_VERIFY(window_->FindBar()->isVisible());
    // The shortcut is compared with Qt's standard key for finding, which follows the platform, and
    // not with a fixed key.
    QCOMPARE(MenuItem(window_->PlateMenu(), "查找")->shortcut(), QKeySequence(QKeySequence::Find));
  }

  // A filter that finds no plate stays on "号码过滤" and says which rule left nothing.
  void aFilterThatFindsNothingStaysAndSaysWhy() {
    app_->Segments().AppendRows({Segment("D123A0 ~ D132A9", "2019-05-23")});
    QTRY_COMPARE(segments_->model()->rowCount(), 1);
    ClickCheckBox(segments_, 0);
    auto* include = Named<QLineEdit>(window_, "编辑框1");
    auto* exclude = Named<QLineEdit>(window_, "编辑框2");
    // Numbers such as 1230 hold a 2, so this rule alone would leave plates. It is the two rules
    // together that leave none, and that is what the notice must say.
    include->setText(QStringLiteral("2"));
    exclude->setText(QStringLiteral("1"));  // every candidate, 1230 … 1329, holds a 1
    Notice told;
    ExpectNotice(told);
    QTest::mouseClick(window_->Button("超级按钮_筛选号牌"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(told.seen, 20000);
    QVERIFY2(told.text.startsWith(QString::fromUtf8("筛选号牌：含有“包含”数字的号牌都含有“不包含”中的数字，全部被排除")),
             qPrintable(told.text));
    QCOMPARE(told.icon, QMessageBox::Warning);
    // The page changes only when there are plates to look at, so the user stays beside the boxes
    // that need changing.
    QCOMPARE(window_->Tabs()->CurrentPage(), 1);
    QCOMPARE(plates_->model()->rowCount(), 0);
    QTRY_VERIFY(window_->Button("超级按钮_筛选号牌")->isEnabled());
  }

  // Imports two plates, exports the ticked one, then exports the one marked available. The three
  // steps share one folder and one list, and the later ones rely on the rows and the folder of the
  // import.
  void importAndExportGoThroughTheFileDialog() {
    ShowPage(window_, 2);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString imported = folder.filePath(QString::fromUtf8("号牌.txt"));
    // The file begins with the UTF-8 byte order mark and has blanks around its second plate. Both
    // must be dropped on import, or the mark would stick to the first plate and turn up in the
    // last export below.
    QVERIFY(WriteWholeFile(imported.toStdString(), "\xEF\xBB\xBF粤A12345\n 粤A12346 \n"));

    // The dialog's texts are copied while it is open and compared afterwards. A failing check
    // inside the lambda would only leave the lambda, and the dialog would stay open.
    QString filterShown, openButton;
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
      filterShown = dialog->nameFilters().join(";;");
      openButton = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->text();
      ChooseFile(dialog, imported);
    });
    ChooseFromMenu(plates_, window_->PlateMenu(), "导入号码[一行一个]");
    QTRY_COMPARE(plates_->model()->rowCount(), 2);
    QCOMPARE(filterShown, QString::fromUtf8("文本文件（*.txt） (*.txt)"));
    QCOMPARE(Cell(plates_, 1, 1), QString::fromUtf8("粤A12346"));
    QCOMPARE(Cell(plates_, 1, 2), QString::fromUtf8("由外部导入"));
    // Qt's own texts are Chinese whatever the machine's locale.
    QCOMPARE(openButton, QString::fromUtf8("打开(&O)"));
    QTRY_VERIFY(Named<QPlainTextEdit>(window_, "编辑框_日志")->toPlainText().contains(QString::fromUtf8("导入完成：新增2个号牌")));

    // "导出选中": a name typed without an extension gets the dialog's ".txt"
    // before the dialog asks whether to replace the file of that name.
    ClickCheckBox(plates_, 1);
    const QString ticked = folder.filePath(QStringLiteral("ticked.txt"));
    // The older content makes the dialog ask about replacing, and shows later that the export
    // wrote the file anew and did not add to it.
    QVERIFY(WriteWholeFile(ticked.toStdString(), "older content\r\n"));
    QString suffix, replaceQuestion, yesButton, startFolder;
    Notice exported;
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
      suffix = dialog->defaultSuffix();
      startFolder = dialog->directory().absolutePath();
      vk::test::SaveScreenshot(dialog, QStringLiteral("file_dialog_save"));
      // Three dialogs follow one another: the file dialog, its question about replacing, and the
      // notice of the finished export. The answer to each is armed inside the answer to the one
      // before.
      vk::test::AnswerNextMessageBox([&](QMessageBox* question) {
        replaceQuestion = question->text();
        yesButton = question->button(QMessageBox::Yes)->text();
        vk::test::SaveScreenshot(question, QStringLiteral("file_dialog_replace_question"));
        // Armed only now because the question is a QMessageBox too: had both answers waited at the
        // same time, the one for the notice could have taken the question.
        ExpectNotice(exported);
        question->button(QMessageBox::Yes)->click();
      });
      ChooseFile(dialog, folder.filePath(QStringLiteral("ticked")));
    });
    ChooseFromMenu(plates_, window_->PlateMenu(), "导出选中");
    QTRY_VERIFY(exported.seen);
    QCOMPARE(suffix, QStringLiteral("txt"));
    QVERIFY2(replaceQuestion.contains(QStringLiteral("ticked.txt")), qPrintable(replaceQuestion));
    QVERIFY2(replaceQuestion.contains(QString::fromUtf8("替换")), qPrintable(replaceQuestion));
    QCOMPARE(yesButton, QString::fromUtf8("是(&Y)"));
    QCOMPARE(startFolder, QFileInfo(imported).absolutePath());  // where the import was chosen
    QCOMPARE(exported.text, QString::fromUtf8("已导出到>") + ticked);
    std::string bytes;
    QVERIFY(ReadWholeFile(ticked.toStdString(), bytes));
    // Only the ticked second plate is written, in GBK and with "\r\n" at its end.
    QCOMPARE(QByteArray::fromStdString(bytes), QByteArray::fromStdString(Gbk("粤A12346\r\n")));

    // "导出未选号牌": the rows a check run found available, written by a worker
    // to exactly the name confirmed (an extension in capitals is an extension).
    app_->Plates().SetValue(app_->Plates().IdAt(0), kAvailable);
    // The first row now counts as available while the second is still the ticked one. This export
    // must therefore pick its row by the result and not by the tick.
    Notice available;
    const QString target = folder.filePath(QStringLiteral("available.TXT"));
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
      // No file of this name exists, so no question about replacing comes and the next message box
      // is already the notice.
      ExpectNotice(available);
      ChooseFile(dialog, target);
    });
    QTest::mouseClick(window_->Button("超级按钮_导出号牌"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(available.seen, 20000);
    QCOMPARE(available.text, QString::fromUtf8("已导出到>") + target);
    QVERIFY(ReadWholeFile(target.toStdString(), bytes));
    QCOMPARE(QByteArray::fromStdString(bytes), QByteArray::fromStdString(Gbk("粤A12345\r\n")));
    // A second file here would mean that ".txt" had been added to a name already ending in ".TXT".
    QVERIFY(!QFile::exists(target + ".txt"));
  }

  // The name chosen is a symbolic link (a user's "latest.txt" pointing at a
  // dated file): the export goes to the file it points at and the link stays.
  void anExportToALinkWritesItsTargetAndKeepsTheLink() {
    ShowPage(window_, 2);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    app_->Plates().Append(Plate("粤A54321"));
    QTRY_COMPARE(plates_->model()->rowCount(), 1);
    ClickCheckBox(plates_, 0);
    const QString target = folder.filePath(QStringLiteral("2026-05-01.txt"));
    const QString link = folder.filePath(QStringLiteral("latest.txt"));
    // The link's target exists before the export, so choosing the link leads to the question about
    // replacing.
    QVERIFY(WriteWholeFile(target.toStdString(), "older content\r\n"));
    // QFile::link takes the existing file first and the name of the new link second.
    QVERIFY(QFile::link(target, link));

    Notice exported;
    vk::test::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
      vk::test::AnswerNextMessageBox([&](QMessageBox* question) {  // "replace?"
        ExpectNotice(exported);
        question->button(QMessageBox::Yes)->click();
      });
      ChooseFile(dialog, link);
    });
    ChooseFromMenu(plates_, window_->PlateMenu(), "导出选中");
    QTRY_VERIFY(exported.seen);
    // Writing a new file and renaming it over the chosen name would pass the content check for the
    // link's name but lose the link, so the link itself and its target are checked separately.
    QVERIFY2(QFileInfo(link).isSymLink(), "the link was replaced by a file");
    std::string bytes;
    QVERIFY(ReadWholeFile(target.toStdString(), bytes));
    QCOMPARE(QByteArray::fromStdString(bytes), QByteArray::fromStdString(Gbk("粤A54321\r\n")));
  }

  // "去除重复" on a long list: while it works the list shows so and the
  // plate commands are disabled; at its end the log says what it did and
  // everything comes back. The job is held until the test has looked, so the
  // test sees the working state however fast the machine is.
  void aLongCommandShowsItsWorkOnTheListAndLocksTheCommandsUntilItEnds() {
    ShowPage(window_, 2);
    const int kRows = 200000;
    std::vector<ListRow> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back(Plate("京A00000"));
    // Appends i modulo 100000 to the same text, so rows 0 and 100000 are equal, as are 1 and
    // 100001. Each plate occurs exactly twice, and removing duplicates must delete 100000 rows and
    // leave 100000.
    for (int i = 0; i < kRows; ++i) rows[i].texts[kPlateNumberColumn] += std::to_string(i % (kRows / 2));
    app_->Plates().AppendRows(std::move(rows));
    QTRY_COMPARE_WITH_TIMEOUT(plates_->model()->rowCount(), kRows, 20000);
    QMenu* menu = window_->PlateMenu();
    QWidget* work = Named<QWidget>(window_, "号牌列表_进行中");
    QVERIFY(work);
    QVERIFY(!work->isVisible());

    // Created after the rows are in and before the command is chosen, so that the command's job is
    // the one held back. It is also declared before the runner thread below, which is therefore
    // joined before the held jobs are destroyed.
    test::HeldJobs jobs;
    ChooseFromMenu(plates_, menu, "去除重复");
    QTRY_VERIFY(work->isVisible());
    // The command started exactly one job, so index 0 below is the duplicate removal.
    QCOMPARE(jobs.Count(), std::size_t(1));
    QCOMPARE(work->findChild<QLabel*>()->text(), QString::fromUtf8("正在去除重复…"));
    // Every item that changes or reads out the list waits; "查找" only looks.
    for (const char* item : PlateMenuItems())
      QVERIFY2(MenuItem(menu, item)->isEnabled() == (std::string_view(item) == "查找"), item);
    QVERIFY(!window_->Button("超级按钮_导出号牌")->isEnabled());
    QVERIFY(!window_->Button("超级按钮_筛选号牌")->isEnabled());
    // Starting a check stays possible during the command; exporting and filtering do not.
    QVERIFY(window_->Button("超级按钮_开始查询")->isEnabled());
    // The strip lies over the list's lowest rows, inside its frame.
    QCOMPARE(work->parentWidget(), plates_);
    QVERIFY(plates_->rect().adjusted(1, 1, -1, -1).contains(work->geometry()));
    // QRect::bottom is the last row of pixels inside the rectangle. In a list 300 pixels high it
    // is 299, so the strip must end at 298 and leave one pixel for the frame.
    QCOMPARE(work->geometry().bottom(), plates_->rect().bottom() - 1);
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_long_command_working"));

    // The job runs on a thread of its own so that this one can go on handling events, without
    // which the view, the log and the strip would not change.
    std::jthread runner([&jobs] { jobs.RunToEnd(0); });
    QTRY_VERIFY_WITH_TIMEOUT(Named<QPlainTextEdit>(window_, "编辑框_日志")
                                 ->toPlainText()
                                 .contains(QString::fromUtf8("去除重复：删除100000个重复号牌，剩余100000个")),
                             30000);
    // The strip, the commands and the row count are each waited for or checked after the log line,
    // so the end of the job is seen as the user sees it.
    QTRY_VERIFY(!work->isVisible());
    for (const char* item : PlateMenuItems()) QVERIFY2(MenuItem(menu, item)->isEnabled(), item);
    QVERIFY(window_->Button("超级按钮_导出号牌")->isEnabled());
    QVERIFY(window_->Button("超级按钮_筛选号牌")->isEnabled());
    QTRY_COMPARE(plates_->model()->rowCount(), kRows / 2);
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_long_command_done"));
  }

  // Fills the list from another thread while the window is on screen, to show that rows and
  // colours arrive whole and in order.
  void workersFillAndColourTheListWhileTheWindowShowsIt() {
    ShowPage(window_, 2);
    ListModel& plates = app_->Plates();
    const int kRows = 20000;
    std::jthread worker([&plates] {  // joins even when a check below returns early
      // 20000 / 500 gives 40 batches. The first row of each turns grey, so rows 0, 500, 1000 and
      // so on are coloured and those between are not.
      for (int batch = 0; batch < kRows / 500; ++batch) {
        std::vector<ListRow> rows;
        for (int i = 0; i < 500; ++i) rows.push_back(Plate("京A00000"));
        const RowId first = plates.AppendRows(std::move(rows));
        plates.SetCellColour(first, kPlateNumberColumn, kBlack, kGrey, true);
      }
    });
    QTRY_COMPARE_WITH_TIMEOUT(plates_->model()->rowCount(), kRows, 20000);
    QCOMPARE(Cell(plates_, kRows - 1, 0), QString::number(kRows));
    // Row 500 was coloured before the third batch was added, so its colour is there once the count
    // is full. The last batch's colour may still be on its way at that moment, as it is set after
    // the rows are added.
    QCOMPARE(plates_->model()->index(500, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(128, 128, 128));
    // Cells without a colour of their own show black text on the list's background.
    QCOMPARE(plates_->model()->index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
  }

  // Row numbers up to a million show in full, and a cell holding a line of
  // millions of characters shows only its start.
  void aMillionRowsShowTheirNumbersAndALongCellOnlyItsStart() {
    ShowPage(window_, 2);
    ListModel& plates = app_->Plates();
    const int kRows = 1'000'000;
    // One row fewer than a million, as the next one, with its long note, makes the number full. It
    // has the largest row number and the longest text at once.
    std::vector<ListRow> rows(kRows - 1, Plate("京A00000"));
    rows.push_back(Plate("京A00001"));
    rows.back().texts[kNoteColumn] = std::string(5'000'000, 'X');
    plates.AppendRows(std::move(rows));
    QTRY_COMPARE_WITH_TIMEOUT(plates_->model()->rowCount(), kRows, 20000);
    // The last row has to be laid out in view before its rectangle is asked for below.
    plates_->scrollToBottom();
    const QModelIndex last = plates_->model()->index(kRows - 1, 0);
    QCOMPARE(last.data().toString(), QStringLiteral("1000000"));

    // Rebuilds what the style is told when it draws the cell, tick box included, and asks it how
    // much room is left for the text. The column's width alone would be too generous, as the tick
    // box takes part of it.
    QStyleOptionViewItem option;
    option.initFrom(plates_);
    option.rect = plates_->visualRect(last);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = last.data().toString();
    const QRect text = plates_->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, plates_);
    // With less room than the text needs, the number would be cut short on screen although the
    // model holds it in full.
    QVERIFY2(text.width() >= plates_->fontMetrics().horizontalAdvance(option.text),
             qPrintable(QStringLiteral("text room %1 px").arg(text.width())));

    const QString note = plates_->model()->index(kRows - 1, 2).data().toString();
    // The note is five million characters long; the view gets fewer than 300, with "…" at the end
    // to show that there is more.
    QVERIFY2(note.size() < 300 && note.endsWith(QString::fromUtf8("…")), qPrintable(note.left(40)));
    vk::test::SaveScreenshot(window_, QStringLiteral("lists_row_1000000"));
  }

  // Ctrl+Z gives back a "删除选中" with the row's colour; a click on the
  // "号牌" header sorts the list itself, a second click the other way, and
  // the header shows it.
  void ctrlZUndoesADeleteAndHeaderClicksSortTheList() {
    ShowPage(window_, 2);
    ListModel& plates = app_->Plates();
    for (const char* plate : {"粤B00003", "京A00001", "沪C00002", "川A00004"}) plates.Append(Plate(plate));
    const RowId ticked = plates.IdAt(1);
    // Tick, result and colour are set through the list itself, so that there is something besides
    // the text which the undo has to bring back.
    plates.SetChecked(ticked, true);
    plates.SetValue(ticked, kAvailable);
    plates.SetCellColour(ticked, kPlateNumberColumn, kBlack, kGreen, true);
    QTRY_COMPARE(plates_->model()->rowCount(), 4);
    ChooseFromMenu(plates_, window_->PlateMenu(), "删除选中");
    QTRY_COMPARE(plates_->model()->rowCount(), 3);
    QAction* undo = MenuItem(window_->PlateMenu(), "撤销");
    // There is something to undo only after the deletion, so the enabled item shows that the
    // deletion was recorded.
    QTRY_VERIFY(undo->isEnabled());
    // Key presses reach the shortcut only in an active window, so activation is awaited before the
    // list gets the focus.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    plates_->setFocus();
    QTest::keyClick(plates_, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(plates_->model()->rowCount(), 4);
    // The plate returns to its old second place and not to the end of the list.
    QCOMPARE(Cell(plates_, 1, kPlateNumberColumn), QString::fromUtf8("京A00001"));
    QVERIFY(IsTicked(plates_, 1));
    QCOMPARE(vk::test::PlateBack(plates_, 1), QColor(0, 255, 0));
    QTRY_VERIFY(Named<QPlainTextEdit>(window_, "编辑框_日志")
                    ->toPlainText()
                    .contains(QString::fromUtf8("撤销删除选中：放回1个号牌，共4个")));

    // The window hands the list out as a QAbstractItemView, which has no header; the cast holds
    // because the plate list is a QTableView.
    auto* header = static_cast<QTableView*>(plates_)->horizontalHeader();
    // 20 pixels inside the column keeps the click off the column's edge, where a press would start
    // resizing. Section positions are relative to the header's viewport, which is also what gets
    // the click.
    const QPoint plateHeader(header->sectionViewportPosition(kPlateNumberColumn) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, plateHeader);
    QTRY_COMPARE(Cell(plates_, 0, kPlateNumberColumn), QString::fromUtf8("川A00004"));
    // Ascending order puts 川A00004 first and 粤B00003 last, and the numbers in the first column are
    // counted afresh.
    QCOMPARE(Cell(plates_, 3, kPlateNumberColumn), QString::fromUtf8("粤B00003"));
    QCOMPARE(Cell(plates_, 0, kRowNumberColumn), QStringLiteral("1"));
    QTRY_VERIFY(undo->isEnabled());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, plateHeader);
    // Descending order gives 粤, 京, 沪, 川, which is also the order the plates were added in. It is
    // the check after the first click that shows a real change of order.
    QTRY_COMPARE(Cell(plates_, 0, kPlateNumberColumn), QString::fromUtf8("粤B00003"));
    QTRY_COMPARE(header->sortIndicatorSection(), kPlateNumberColumn);
    QTRY_COMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The ticked, green row went with its plate.
    QCOMPARE(Cell(plates_, 1, kPlateNumberColumn), QString::fromUtf8("京A00001"));
    QCOMPARE(vk::test::PlateBack(plates_, 1), QColor(0, 255, 0));
    QVERIFY(IsTicked(plates_, 1));
    QTRY_VERIFY(undo->isEnabled());
    vk::test::SaveScreenshot(window_, QStringLiteral("plate_list_sorted"));
  }

  // "按结果排序" from the menu puts 可用, 占用, 逾期, 失败, 未查 in that order,
  // each row with its colour; "撤销" puts the rows back in their old order.
  void sortByResultFromTheMenuAndUndoIt() {
    ShowPage(window_, 2);
    ListModel& plates = app_->Plates();
    // The notes run a … e down the list, so a sort by them would change nothing.
    const struct {
      const char* plate;
      const char* note;
      // Three of the rows share kNoAnswer, so the value alone cannot order them. The colour tells
      // them apart: blue is overdue, grey has failed, and no colour means not checked yet.
      int value;
      std::optional<Colour> back;
    } rows[] = {{"粤B00003", "a", kNoAnswer, kBlue},  {"粤B00001", "b", kNoAnswer, std::nullopt},
                {"粤B00005", "c", kAvailable, kGreen}, {"粤B00002", "d", kNoAnswer, kGrey},
                {"粤B00004", "e", kTaken, kRed}};
    for (const auto& row : rows) {
      const RowId id = plates.Append(Plate(row.plate, row.note));
      plates.SetValue(id, row.value);
      if (row.back) plates.SetCellColour(id, kPlateNumberColumn, kBlack, *row.back, true);
    }
    QTRY_COMPARE(plates_->model()->rowCount(), 5);
    // Shortens each plate to its last digit, so the whole order fits into one comparison and a
    // failure shows where each row went.
    const auto order = [this] {
      QStringList plateTexts;
      for (int row = 0; row < plates_->model()->rowCount(); ++row)
        plateTexts << Cell(plates_, row, kPlateNumberColumn).right(1);
      return plateTexts.join(' ');
    };
    QCOMPARE(order(), QStringLiteral("3 1 5 2 4"));

    ChooseFromMenu(plates_, window_->PlateMenu(), "按结果排序");
    // Green 5, red 4, blue 3, grey 2 and the uncoloured 1. A sort by plate text would give the
    // exact reverse.
    QTRY_COMPARE(order(), QStringLiteral("5 4 3 2 1"));
    const QColor colours[] = {QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 0, 255), QColor(128, 128, 128)};
    // Stops after four rows, as the fifth has no colour of its own to compare.
    for (int row = 0; row < 4; ++row) QCOMPARE(vk::test::PlateBack(plates_, row), colours[row]);
    // The note "c" belongs to 粤B00005, so the whole row has moved and not just its plate.
    QCOMPARE(Cell(plates_, 0, kNoteColumn), QStringLiteral("c"));
    QCOMPARE(Cell(plates_, 0, kRowNumberColumn), QStringLiteral("1"));
    vk::test::SaveScreenshot(window_, QStringLiteral("plate_list_sorted_by_result"));

    QAction* undo = MenuItem(window_->PlateMenu(), "撤销");
    QTRY_VERIFY(undo->isEnabled());
    ChooseFromMenu(plates_, window_->PlateMenu(), "撤销");
    QTRY_COMPARE(order(), QStringLiteral("3 1 5 2 4"));
    // The colours are checked again after the undo: blue goes back to the first row and green to
    // the third together with their plates.
    QCOMPARE(vk::test::PlateBack(plates_, 0), QColor(0, 0, 255));
    QCOMPARE(vk::test::PlateBack(plates_, 2), QColor(0, 255, 0));
    QCOMPARE(Cell(plates_, 4, kNoteColumn), QStringLiteral("e"));
  }

  void screenshotOfColouredAndTickedRows() {
    ShowPage(window_, 2);
    ListModel& plates = app_->Plates();
    const RowId first = plates.AppendRows({Plate("粤B12345"), Plate("粤B12346"), Plate("粤B12347"),
                                           Plate("粤B12348", "Err.失败"), Plate("粤B12349"), Plate("粤B12350")});
    const Colour colours[] = {kGreen, kRed, kBlue, kGrey};
    // Colours the first four rows and leaves the last two plain. The ticks below fall on one row
    // of either kind, so the picture shows both.
    for (int i = 0; i < 4; ++i) plates.SetCellColour(first + i, kPlateNumberColumn, kBlack, colours[i], true);
    plates.SetChecked(first, true);
    plates.SetChecked(first + 4, true);
    QTRY_COMPARE(plates_->model()->rowCount(), 6);
    const QString path = vk::test::SaveScreenshot(window_, QStringLiteral("lists_check_page"));
    // Reads the saved picture back from its file, so the check is on what was painted.
    const QImage image(path);
    // The green cell is green on screen, not only in the model.
    const QRect cell = plates_->visualRect(plates_->model()->index(0, 1));
    // The point lies 4 pixels in from the cell's top right corner, clear of the plate's text. It
    // is mapped from the viewport to the window because the picture shows the whole window, and it
    // is used as an image pixel as it stands, so picture and window must have the same scale.
    const QPoint inCell = plates_->viewport()->mapTo(window_, cell.topLeft() + QPoint(cell.width() - 4, 4));
    QCOMPARE(image.pixelColor(inCell), QColor(0, 255, 0));
  }
};

// Written out because the browser engine has to be configured before the QApplication exists,
// while the translations need the application to be there. The test object is declared last and so
// destroyed first, with the application still alive. qExec returns the number of failed tests, so
// the exit code is zero only when they pass.
int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  vk::InstallChineseTranslations();
  ListsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "lists_test.moc"
