/*
 * Switches Qt and the browser engine to Simplified Chinese in two steps: process-wide defaults
 * first, then the translators, which need the application object as their parent.
 */
#include "platform/qt/chinese_interface.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vk {

namespace {

const QLocale& Chinese() {
  static const QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  return locale;
}

}  // namespace

void UseChineseLocale() {
  QLocale::setDefault(Chinese());
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // A --lang already in the environment wins. Otherwise ours goes after the existing flags, and
  // trimmed() drops the leading space when there were none.
  if (!flags.contains("--lang=")) flags += " --lang=zh-CN";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

QStringList InstallChineseTranslations() {
  QStringList installed;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qtbase: dialogs and standard buttons; qtwebengine: the browser's own menus.
  for (const char* catalogue : {"qtbase", "qtwebengine"}) {
    // The application owns an installed translator; one that fails to load or install is deleted
    // at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(Chinese(), QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
      installed << QString::fromLatin1(catalogue) + QStringLiteral("_zh_CN");
    } else {
      delete translator;
    }
  }
  return installed;
}

}  // namespace vk
