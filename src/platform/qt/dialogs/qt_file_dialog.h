#pragma once
// The file dialog 通用对话框1 through QFileDialog, modal over the main window.

#include <QPointer>
#include <QString>

#include "ports/file_dialog_port.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/window/qt_window_ports.h"

namespace vk {

// "description|pattern|…" (GBK) as Qt's name filters "description (pattern);;…";
// several patterns of one entry, separated by ";", become space-separated.
QString ToQtNameFilters(const std::string& filter);

class QtFileDialog : public FileDialogPort {
 public:
  explicit QtFileDialog(MainWindow* owner = nullptr) : owner_(owner) {}

  bool ChooseFile(FileDialogMode mode, const std::string& filter, const std::string& defaultExtension,
                  std::string& path) override;

 private:
  GuiAnchor anchor_;
  QPointer<MainWindow> owner_;
  // The folder of the last file chosen: the next dialog opens there (the
  // user's home folder at first). Read and written on the GUI thread only.
  QString lastFolder_;
};

}  // namespace vk
