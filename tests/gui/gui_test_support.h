#pragma once
// Small helpers shared by the window tests.

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

namespace vk::test {

// Finds the descendant of root with that object name (UTF-8); fails the test
// through a null result.
template <class T = QWidget>
T* Named(QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromUtf8(name));
}

// Waits for the next message box to appear and hands it to answer, which
// reads it and presses a button. Call before the action that shows the box.
void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer);

// Presses the button of box whose text is label.
void Press(QMessageBox* box, const QString& label);

// Saves a picture of widget as <artifacts>/<name>.png; returns the path.
QString SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace vk::test
