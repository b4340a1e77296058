#include "platform/qt/dialogs/qt_message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

namespace vk {

namespace {

QMessageBox::Icon ToQtIcon(int icon) {
  switch (icon) {
    case kIconError: return QMessageBox::Critical;
    case kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int QtMessageBox::ShowMessage(const std::string& text, int buttons, int icon, const std::string& title,
                              bool ownedByMainWindow) {
  QPointer<MainWindow> owner = owner_;
  return CallOnGui<int>(anchor_.Object(), [&]() -> int {
    QMessageBox box(ownedByMainWindow ? owner.data() : nullptr);
    box.setObjectName("MessageBox");
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(ToQtIcon(icon));
    box.setWindowTitle(title.empty() ? QString::fromUtf8(kDefaultMessageTitleUtf8) : FromGbk(title));
    box.setText(FromGbk(text));
    if (buttons == kButtonsYesNo) {
      QPushButton* yes = box.addButton(QString::fromUtf8("是"), QMessageBox::YesRole);
      QPushButton* no = box.addButton(QString::fromUtf8("否"), QMessageBox::NoRole);
      yes->setObjectName("yesButton");
      no->setObjectName("noButton");
      box.setDefaultButton(no);
      box.setEscapeButton(no);
      box.exec();
      return box.clickedButton() == yes ? kAnswerYes : kAnswerNo;
    }
    QPushButton* ok = box.addButton(QString::fromUtf8("确定"), QMessageBox::AcceptRole);
    ok->setObjectName("okButton");
    box.setEscapeButton(ok);
    box.exec();
    return kAnswerOk;
  });
}

}  // namespace vk
