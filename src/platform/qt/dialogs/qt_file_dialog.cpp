#include "platform/qt/dialogs/qt_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

namespace vk {

QString ToQtNameFilters(const std::string& filter) {
  const QStringList parts = FromGbk(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

bool QtFileDialog::ChooseFile(FileDialogMode mode, const std::string& filter, const std::string& defaultExtension,
                              std::string& path) {
  QPointer<MainWindow> owner = owner_;
  QString chosen;
  const bool confirmed = CallOnGui<bool>(anchor_.Object(), [&]() -> bool {
    QFileDialog dialog(owner.data());
    dialog.setObjectName("通用对话框1");
    dialog.setWindowModality(Qt::ApplicationModal);
    // Qt's own dialog looks and behaves the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(ToQtNameFilters(filter));
    dialog.setDirectory(lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_);
    // Qt gives a typed name without an extension this suffix before it asks
    // whether to replace an existing file, so the path returned is the file
    // the user confirmed; callers write exactly that.
    dialog.setDefaultSuffix(FromGbk(defaultExtension).remove(0, defaultExtension.starts_with('.') ? 1 : 0));
    if (mode == FileDialogMode::Save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return true;
  });
  if (confirmed) path = QFile::encodeName(chosen).toStdString();
  return confirmed;
}

}  // namespace vk
