#pragma once
// The program's skin: a style sheet built into the program as a resource,
// laid over the Fusion style so it looks the same on every desktop.

#include "ports/skin_port.h"
#include "platform/qt/window/qt_window_ports.h"

namespace vk {

class QtSkin : public SkinPort {
 public:
  bool AttachSkin() override;
  void DetachSkin() override;

 private:
  GuiAnchor anchor_;
};

}  // namespace vk
