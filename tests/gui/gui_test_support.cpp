#include "gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QBrush>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>
#include <QWebEnginePage>

#include "lists/list_layouts.h"
#include "platform/posix/settings_file.h"
#include "platform/qt/window/tab_control.h"


namespace vk::test {

void Press(QMessageBox* box, const QString& label) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == label) {
      button->click();
      return;
    }
  }
  box->done(0);  // no such button: close it so the test can report the mismatch
}

void ShowPage(MainWindow* window, int page) {
  QTabBar* bar = window->Tabs()->Bar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

void RunInPage(QWebEngineView* view, const QString& script) {
  // Shared, so an answer that comes after the wait gave up has somewhere to go.
  auto done = std::make_shared<bool>(false);
  view->page()->runJavaScript(script, [done](const QVariant&) { *done = true; });
  QTRY_VERIFY_WITH_TIMEOUT(*done, 10000);
}

QColor PlateBack(QAbstractItemView* view, int row) {
  return view->model()->index(row, kPlateNumberColumn).data(Qt::BackgroundRole).value<QBrush>().color();
}

void ChooseFromMenu(QAbstractItemView* view, QMenu* menu, const char* item) {
  const QPoint at(40, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &event);
  QTRY_VERIFY(menu->isVisible());
  QAction* action = menu->findChild<QAction*>(QString::fromUtf8(item));
  QVERIFY2(action, item);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  QTRY_VERIFY(!menu->isVisible());
}

void ClickCheckBox(QAbstractItemView* view, int row) {
  const QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = view->visualRect(index);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

void ChooseFile(QFileDialog* dialog, const QString& path) {
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its override, not the slot
}

void ExpectNotice(Notice& notice) {
  AnswerNextMessageBox([&notice](QMessageBox* box) {
    notice = {box->text(), box->windowTitle(), box->icon(), true};
    Press(box, QString::fromUtf8("确定"));
  });
}

namespace {

QString ArtifactPath(const QString& name) {
  QString folder = qEnvironmentVariable("VELKARIN_ARTIFACTS", QDir::tempPath());
  QDir().mkpath(folder);
  return folder + "/" + name + ".png";
}

}  // namespace

QString SaveScreenshot(QWidget* widget, const QString& name) {
  const QString path = ArtifactPath(name);
  widget->grab().save(path);
  return path;
}

QString SaveScreenScreenshot(const QString& name) {
  const QString path = ArtifactPath(name);
  QGuiApplication::primaryScreen()->grabWindow(0).save(path);
  return path;
}

bool TestWindow::Open(const std::function<void(QtFrontEnd&)>& beforeWindow) {
  frontEnd_ = std::make_unique<QtFrontEnd>();
  frontEnd_->SetBrowserStorage(ProfileFolder());
  frontEnd_->SetSettingsPath(SettingsFile().toStdString());
  if (!settingsFile_.isEmpty()) TheApp().ReplaceSettings(LoadSettingsFile(settingsFile_.toStdString()).settings);
  // Each window keeps its lists in a folder of its own, so no test finds
  // another's (or an earlier window's) saved work.
  frontEnd_->SetDataFolder((profile_.path() + "/data-" + QString::number(++opened_)).toStdString());
  TheApp().Skin().AttachSkin();
  if (beforeWindow) beforeWindow(*frontEnd_);
  window_ = frontEnd_->OpenMainWindow();
  if (!QTest::qWaitForWindowExposed(window_)) return false;
  const QString lastOpeningLine = QString::fromUtf8("----实际以官方查询为准，数据仅供参考-----");
  return QTest::qWaitFor([this, &lastOpeningLine] { return window_ && window_->LogBox()->toPlainText().contains(lastOpeningLine); },
                         20000);
}

TestWindow::~TestWindow() {
  Close();
  // The browser engine writes its profile (cookies, network state) on a
  // thread of its own for a moment after the window is gone; the folder goes
  // once that is done, instead of being left behind half removed.
  QTest::qWaitFor([this] { return QDir(profile_.path()).removeRecursively(); }, 10000);
}

void TestWindow::Close() {
  if (window_) {
    window_->SetHooks({});
    delete window_.data();
  }
  frontEnd_.reset();
}

}  // namespace vk::test
