#include "platform/qt/window/qt_skin.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStyleFactory>

#include "platform/qt/gui_thread.h"

// The skin lives in a static library; its resource must be registered by
// name, or the linker drops it.
static void RegisterSkinResource() { Q_INIT_RESOURCE(skin); }

namespace vk {

bool QtSkin::AttachSkin() {
  return CallOnGui<bool>(anchor_.Object(), [] {
    RegisterSkinResource();
    QFile sheet(QStringLiteral(":/skin/velkarin.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) return false;
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    QApplication::setFont(font);
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
  });
}

void QtSkin::DetachSkin() {
  RunOnGui(anchor_.Object(), [] { qApp->setStyleSheet(QString()); });
}

}  // namespace vk
