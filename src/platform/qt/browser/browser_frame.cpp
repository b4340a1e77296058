#include "platform/qt/browser/browser_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QQuickWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace vk {

namespace {

constexpr int kBarHeight = 24;
constexpr int kLineHeight = 2;

QToolButton* BarButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const char* tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolTip(QString::fromUtf8(tip));
  button->setAutoRaise(true);
  button->setFixedSize(kBarHeight, kBarHeight - 2);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

BrowserFrame::BrowserFrame(QWidget* parent) : QWidget(parent) {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("浏览器导航栏"));
  bar->setFixedHeight(kBarHeight);
  back_ = BarButton(bar, "浏览器后退", QStyle::SP_ArrowBack, "后退");
  forward_ = BarButton(bar, "浏览器前进", QStyle::SP_ArrowForward, "前进");
  reload_ = BarButton(bar, "浏览器刷新", QStyle::SP_BrowserReload, "刷新");
  address_ = new QLabel(bar);
  address_->setObjectName(QStringLiteral("浏览器地址"));
  address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  address_->setMinimumWidth(1);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 1, 4, 1);
  row->setSpacing(1);
  row->addWidget(back_);
  row->addWidget(forward_);
  row->addWidget(reload_);
  row->addSpacing(4);
  row->addWidget(address_, 1);

  // The loading line sits on the bar's lower edge and does not take room of its own.
  loading_ = new QProgressBar(bar);
  loading_->setObjectName(QStringLiteral("浏览器加载"));
  loading_->setTextVisible(false);
  loading_->setRange(0, 100);
  loading_->setGeometry(0, kBarHeight - kLineHeight, 0, kLineHeight);
  loading_->hide();

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addWidget(bar);
  column_->addStretch(1);  // the view's place until it exists

  // The browser view draws into a texture. A top-level window made for plain
  // drawing must be made again when such a child joins it: the shown window
  // would vanish and a second one take its place. A hidden widget of the same
  // kind, there from the start, has the window made right the first time;
  // it costs nothing to draw and goes when the view comes.
  drawingPlaceholder_ = new QQuickWidget(this);
  drawingPlaceholder_->setObjectName(QStringLiteral("浏览器占位"));
  drawingPlaceholder_->hide();

  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (view_) view_->back();
  });
  connect(forward_, &QToolButton::clicked, this, [this] {
    if (view_) view_->forward();
  });
  connect(reload_, &QToolButton::clicked, this, [this] {
    if (!view_) return;
    if (isLoading_) view_->stop();
    else view_->reload();
  });
}

QWebEngineView* BrowserFrame::OpenView(QWebEngineProfile* profile) {
  const bool made = !view_;
  if (made) {
    view_ = new QWebEngineView(this);
    FollowView();
  }
  // The page first: shown without one, the view would make its own.
  view_->setPage(new QWebEnginePage(profile, view_));
  if (made) {
    delete column_->takeAt(1);  // the stretch that kept the view's place
    column_->addWidget(view_, 1);
    view_->show();
    delete drawingPlaceholder_;
    drawingPlaceholder_ = nullptr;
  }
  return view_;
}

void BrowserFrame::FollowView() {
  // The view's own signals follow whichever page it shows, so nothing here
  // makes it create a page before the front end gives it one.
  connect(view_, &QWebEngineView::loadStarted, this, [this] {
    notice_.clear();
    SetLoading(true);
  });
  connect(view_, &QWebEngineView::loadProgress, this, [this](int percent) { loading_->setValue(percent); });
  connect(view_, &QWebEngineView::loadFinished, this, [this] {
    SetLoading(false);
    UpdateHistoryButtons();
  });
  connect(view_, &QWebEngineView::urlChanged, this, [this] {
    ShowAddress();
    UpdateHistoryButtons();
  });
  connect(view_, &QWebEngineView::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status) {
            if (status == QWebEnginePage::NormalTerminationStatus) return;
            SetLoading(false);
            notice_ = QString::fromUtf8("页面已停止运行，请点刷新重新打开");
            ShowAddress();
          });
}

void BrowserFrame::SetLoading(bool loading) {
  isLoading_ = loading;
  loading_->setGeometry(0, kBarHeight - kLineHeight, width(), kLineHeight);
  loading_->setValue(0);
  loading_->setVisible(loading);
  reload_->setIcon(style()->standardIcon(loading ? QStyle::SP_BrowserStop : QStyle::SP_BrowserReload));
  reload_->setToolTip(QString::fromUtf8(loading ? "停止" : "刷新"));
}

void BrowserFrame::ShowAddress() {
  QString text = notice_.isEmpty() ? view_->url().toDisplayString() : notice_;
  address_->setToolTip(text);
  address_->setText(address_->fontMetrics().elidedText(text, Qt::ElideMiddle, address_->width()));
}

void BrowserFrame::UpdateHistoryButtons() {
  back_->setEnabled(view_->history()->canGoBack());
  forward_->setEnabled(view_->history()->canGoForward());
}

}  // namespace vk
