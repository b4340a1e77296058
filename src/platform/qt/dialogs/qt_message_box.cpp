#include "platform/qt/dialogs/qt_message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

namespace vk {

namespace {

QMessageBox::Icon ToQtIcon(int icon) {
  switch (icon) {
    case kIconError: return QMessageBox::Critical;
    case kIconWarning: return QMessageBox::Warning;
    case kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

struct BoxButton {
  const char* captionUtf8;
  const char* objectName;
  QMessageBox::ButtonRole role;
  int answer;
};

// The box's buttons, the last one being the safe answer (Escape, default).
std::vector<BoxButton> ButtonsOf(int buttons) {
  switch (buttons) {
    case kButtonsYesNo:
      return {{"是", "yesButton", QMessageBox::YesRole, kAnswerYes}, {"否", "noButton", QMessageBox::NoRole, kAnswerNo}};
    case kButtonsContinueStop:
      return {{"继续", "continueButton", QMessageBox::AcceptRole, kAnswerContinue},
              {"停止", "stopButton", QMessageBox::RejectRole, kAnswerStop}};
    case kButtonsContinueRestartCancel:
      return {{"继续", "continueButton", QMessageBox::AcceptRole, kAnswerContinue},
              {"重新开始", "restartButton", QMessageBox::ActionRole, kAnswerRestart},
              {"取消", "cancelButton", QMessageBox::RejectRole, kAnswerCancel}};
    default:
      return {{"确定", "okButton", QMessageBox::AcceptRole, kAnswerOk}};
  }
}

// A box sizes itself to its text, and a short text ("查询结束！") gives a
// box narrower than its own title; the window frame then cuts the title.
// The title's width, plus room for the frame's buttons, holds it open.
void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int titleWidth = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle());
  constexpr int kFrameButtons = 140;
  grid->addItem(new QSpacerItem(titleWidth + kFrameButtons, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// A box in the middle of the main window, owned by it or not: a box placed
// by the toolkit alone (one without an owner is put in the screen's middle)
// may stand out past the window's edge or away from it.
class CentredBox : public QMessageBox {
 public:
  CentredBox(QWidget* parent, QWidget* centreOn) : QMessageBox(parent), centreOn_(centreOn) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // the box takes its size here
    if (centreOn_ && centreOn_->isVisible())
      move(centreOn_->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }

 private:
  QPointer<QWidget> centreOn_;
};

}  // namespace

int QtMessageBox::ShowMessage(const std::string& text, int buttons, int icon, const std::string& title,
                              bool ownedByMainWindow) {
  QPointer<MainWindow> owner = owner_;
  return CallOnGui<int>(anchor_.Object(), [&]() -> int {
    CentredBox box(ownedByMainWindow ? owner.data() : nullptr, owner.data());
    box.setObjectName("MessageBox");
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(ToQtIcon(icon));
    box.setWindowTitle(title.empty() ? QString::fromUtf8(kDefaultMessageTitleUtf8) : FromGbk(title));
    box.setText(FromGbk(text));
    std::vector<std::pair<QPushButton*, int>> answers;
    for (const BoxButton& b : ButtonsOf(buttons)) {
      QPushButton* button = box.addButton(QString::fromUtf8(b.captionUtf8), b.role);
      button->setObjectName(b.objectName);
      answers.emplace_back(button, b.answer);
    }
    QPushButton* safe = answers.back().first;
    if (answers.size() > 1) box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    KeepTitleWhole(box);
    box.exec();
    for (const auto& [button, answer] : answers)
      if (box.clickedButton() == button) return answer;
    return answers.back().second;
  });
}

}  // namespace vk
