/*
 * Declares the message box port, whose ShowMessage runs the box on the GUI thread and returns the
 * answer code of the button pressed.
 */
#pragma once
// Message boxes through QMessageBox, modal for the whole program.

#include <QPointer>

#include "ports/message_box_port.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/window/qt_window_ports.h"

namespace vk {

class QtMessageBox : public MessageBoxPort {
 public:
  explicit QtMessageBox(MainWindow* owner = nullptr) : owner_(owner) {}
  void SetOwner(MainWindow* owner) { owner_ = owner; }

  int ShowMessage(const std::string& text, int buttons, int icon, const std::string& title,
                  bool ownedByMainWindow) override;

 private:
  GuiAnchor anchor_;
  // Becomes null when the main window is destroyed; boxes then open without a parent.
  QPointer<MainWindow> owner_;
};

}  // namespace vk
