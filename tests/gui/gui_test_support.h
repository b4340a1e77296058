#pragma once
// Small helpers shared by the window tests.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableView>
#include <QWebEngineView>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/window/main_window.h"
#include "platform/qt/qt_front_end.h"

namespace vk::test {

// Finds the descendant of root with that object name (UTF-8); fails the test
// through a null result.
template <class T = QWidget>
T* Named(QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromUtf8(name));
}

// Waits for the next modal dialog of type T to appear and hands it to answer,
// which reads it and closes it. Call before the action that opens it. Polls
// the event loop, not the clock: the dialog shows up as the active modal
// widget once its own event loop runs.
// Gives up after 30 s, so a dialog that never came cannot be answered for a
// later test.
template <class T>
void AnswerNextModal(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto* deadline = new QElapsedTimer;
  deadline->start();
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog && deadline->elapsed() < 30000) return;
    timer->stop();
    timer->deleteLater();
    delete deadline;
    if (dialog) answer(dialog);
  });
  timer->start();
}

inline void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer) {
  AnswerNextModal<QMessageBox>(std::move(answer));
}

// Presses the button of box whose text is label.
void Press(QMessageBox* box, const QString& label);

// Clicks a page tab of the main window, as a user does (which also hides the
// announcement).
void ShowPage(MainWindow* window, int page);

// Runs script in the browser's page as the user's actions would, and waits
// for it (a failed wait fails the test).
void RunInPage(QWebEngineView* view, const QString& script);

// The colour behind the plate number of a row of the plate list, as the view paints it.
QColor PlateBack(QAbstractItemView* view, int row);

// Clicks the check box of a row the way a user does.
void ClickCheckBox(QAbstractItemView* view, int row);

// Opens menu over view with a right click and clicks its item (UTF-8).
void ChooseFromMenu(QAbstractItemView* view, QMenu* menu, const char* item);

// Picks path in the file dialog and confirms it.
void ChooseFile(QFileDialog* dialog, const QString& path);

// What a notice said; ExpectNotice answers the next message box with "确定"
// and keeps it here.
struct Notice {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool seen = false;
};
void ExpectNotice(Notice& notice);

// Saves a picture of widget as <artifacts>/<name>.png; returns the path.
QString SaveScreenshot(QWidget* widget, const QString& name);
// The same of the whole screen: a dialog with the window it belongs to.
QString SaveScreenScreenshot(const QString& name);

// The real main window over a fresh front end, skinned, with a browser
// profile of its own so test runs never share state.
class TestWindow {
 public:
  ~TestWindow();

  // Opens the window and waits until the start-up loader has written the
  // log's opening lines; false when it did not come up. beforeWindow runs
  // where start-up checks for a release: after the skin, before the window.
  bool Open(const std::function<void(QtFrontEnd&)>& beforeWindow = {});
  // The settings file the window starts from and writes to (its own scratch
  // file unless given before Open).
  void UseSettingsFile(const QString& path) { settingsFile_ = path; }
  QString SettingsFile() const { return settingsFile_.isEmpty() ? profile_.path() + "/settings.json" : settingsFile_; }
  // Destroys the window without asking, and the front end with it.
  void Close();

  QtFrontEnd& FrontEnd() { return *frontEnd_; }
  App& TheApp() { return *frontEnd_->GetApp(); }
  MainWindow* Window() { return window_; }
  QString ProfileFolder() const { return profile_.path() + "/browser"; }

 private:
  QTemporaryDir profile_;
  QString settingsFile_;
  int opened_ = 0;
  std::unique_ptr<QtFrontEnd> frontEnd_;
  QPointer<MainWindow> window_;
};

// What the window test classes keep: a fresh window for each test, its app.
// Derived classes call OpenWindow from init() and CloseWindow from cleanup().
class WindowTestBase : public QObject {
 protected:
  // beforeWindow as TestWindow::Open; false when the window did not come up.
  bool OpenWindow(const std::function<void(QtFrontEnd&)>& beforeWindow = {}) {
    testWindow_ = std::make_unique<TestWindow>();
    if (!testWindow_->Open(beforeWindow)) return false;
    window_ = testWindow_->Window();
    app_ = &testWindow_->TheApp();
    return true;
  }
  void CloseWindow() { testWindow_.reset(); }

  std::unique_ptr<TestWindow> testWindow_;
  QPointer<MainWindow> window_;
  App* app_ = nullptr;
};

}  // namespace vk::test
