/*
 * Builds a frameless modal progress window and lets its owner update it through small setters. The
 * constructor places the widgets at fixed coordinates inside one painted frame, so the setters can
 * rely on the labels and the bar existing. Nothing here advances the progress or starts the timer:
 * the caller supplies the texts and the bar position.
 */
#include "platform/qt/dialogs/update_window.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>

namespace vk {

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(place);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

UpdateWindow::UpdateWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("UpdateWindow"));
  // Not shown (there is no caption), but the desktop and its tools know the window by it.
  setWindowTitle(QString::fromUtf8("Velkarin更新"));
  setModal(true);
  setFixedSize(380, 150);
  move(50, 50);

  auto* title = new QFrame(this);
  title->setObjectName(QString::fromUtf8("图片框_标题栏"));
  title->setGeometry(0, 0, 380, 152);
  // The picture: a soft band like the main window's header, so the captionless
  // window still reads as one of the program's.
  QLinearGradient band(0, 0, 0, 152);
  // Stops are fractions of the 152 pixel height: 0.3 falls near y 46, just above the bar at y 48,
  // and from there the band fades to white.
  band.setColorAt(0, QColor(0xc9, 0xdd, 0xf4));
  band.setColorAt(0.3, QColor(0xf1, 0xf6, 0xfc));
  band.setColorAt(1, Qt::white);
  QPalette palette = title->palette();
  palette.setBrush(QPalette::Window, band);
  title->setPalette(palette);
  // A plain child widget leaves its background unpainted, so without this the gradient in the
  // palette would not show.
  title->setAutoFillBackground(true);
  title->setFrameShape(QFrame::Box);

  AddLabel(title, "透明标签4", QString::fromUtf8("正在下载,请稍后。。。。。。"), QRect(4, 4, 192, 22));
  bar_ = new QProgressBar(title);
  bar_->setObjectName(QString::fromUtf8("进度条1"));
  bar_->setGeometry(28, 48, 322, 16);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  // The label directly under the bar (48 + 16 = 64) carries the text instead.
  bar_->setTextVisible(false);
  progressText_ = AddLabel(title, "透明标签1", QStringLiteral("0%"), QRect(73, 64, 233, 22));
  progressText_->setAlignment(Qt::AlignCenter);
  currentVersion_ = AddLabel(title, "透明标签2", QString(), QRect(32, 100, 120, 28));
  latestVersion_ = AddLabel(title, "透明标签3", QString(), QRect(224, 100, 120, 28));

  auto* close = new QPushButton(QString::fromUtf8("×"), title);
  close->setObjectName(QString::fromUtf8("关闭"));
  close->setGeometry(344, 5, 29, 29);
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setToolTip(QString::fromUtf8("关闭"));
  close->setStyleSheet(QStringLiteral("QPushButton { font-size: 18px; color: #335; border: none; }"
                                      "QPushButton:hover { background: #e81123; color: white; }"));
  // With no caption there is no system close button, so this one ends the dialog with the Rejected
  // result.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  timer_.setObjectName(QString::fromUtf8("时钟1"));
}

void UpdateWindow::SetVersionTexts(const QString& current, const QString& latest) {
  currentVersion_->setText(current);
  latestVersion_->setText(latest);
}

void UpdateWindow::SetProgressText(const QString& text) { progressText_->setText(text); }

// QProgressBar ignores a value outside its range and would stay where it was, so the position is
// clamped first: 130 becomes 100 and -5 becomes 0.
void UpdateWindow::SetProgressBar(int position) { bar_->setValue(position > 100 ? 100 : position < 0 ? 0 : position); }

}  // namespace vk
