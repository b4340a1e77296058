#pragma once
// The program speaks Chinese whatever the user's locale: Qt's own texts (the
// file dialog, its buttons, the replace question, Yes/No/Cancel) come from
// Qt's Chinese translations, and the browser's own pages (a page that cannot
// be reached, a certificate error) from its Chinese resources.

#include <QStringList>

namespace vk {

// Before the QApplication exists: the default locale and the browser engine's
// interface language are read once, when they start.
void UseChineseLocale();

// After the QApplication exists. Returns the Qt catalogues installed (by
// name, e.g. "qtbase_zh_CN"); the ones the system lacks are left out, and the
// texts they hold stay English.
QStringList InstallChineseTranslations();

}  // namespace vk
