#include "platform/qt/window/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "platform/qt/browser/browser_frame.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/lists/list_views.h"
#include "platform/qt/lists/list_work_strip.h"
#include "platform/qt/lists/result_cell_delegate.h"
#include "platform/qt/window/edge_anchors.h"
#include "platform/qt/window/logo_widget.h"
#include "platform/qt/window/shape_preset_box.h"
#include "platform/qt/window/tab_control.h"

namespace vk {

namespace {

template <class W>
W* Place(W* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, width, height);
  return widget;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  return Place(new QLabel(QString::fromUtf8(text), parent), name, x, y, w, h);
}

QPushButton* PlaceButton(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  auto* button = Place(new QPushButton(QString::fromUtf8(text), parent), name, x, y, w, h);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QGroupBox* PlaceGroup(QWidget* parent, const char* name, const char* title, int x, int y, int w, int h) {
  return Place(new QGroupBox(QString::fromUtf8(title), parent), name, x, y, w, h);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName("MainWindow");
  setWindowTitle(QString::fromUtf8("Velkarin查号软件"));
  setAttribute(Qt::WA_StyledBackground, true);
  // The client area holds the layout exactly at its first and smallest size
  // (the window manager adds its frame); a larger window lets the browser,
  // the lists and the log grow.
  setMinimumSize(kMainWindowSize);
  resize(kMainWindowSize);
  move(50, 50);

  BuildHeader();
  tabs_ = Place(new TabControl(this), "选择夹2", 0, 80, 472, 560);
  AnchorEdges(tabs_, {0, 0, 0.5, 1});
  BuildCollectPage(tabs_->AddPage(QString::fromUtf8("号段采集")));
  BuildFilterPage(tabs_->AddPage(QString::fromUtf8("号码过滤")));
  BuildCheckPage(tabs_->AddPage(QString::fromUtf8("查号")));
  tabs_->SetCurrentPage(0);
  BuildLogGroup();
  BuildAnnouncementGroup();

  connect(tabs_, &TabControl::TabClicked, this, [this](int index) {
    if (hooks_.tabClicked) hooks_.tabClicked(index);
  });
  connect(tabs_->Bar(), &QTabBar::currentChanged, this, [this] { ShowAnnouncementWhereWanted(); });
  trimTimer_.setInterval(3000);
  connect(&trimTimer_, &QTimer::timeout, this, [this] {
    if (hooks_.timerTick) hooks_.timerTick();
  });
}

MainWindow::~MainWindow() {
  if (hooks_.aboutToBeDestroyed) hooks_.aboutToBeDestroyed();
}

QWebEngineView* MainWindow::Browser() const { return browserArea_->View(); }

void MainWindow::StartTimer() { trimTimer_.start(); }

void MainWindow::BuildHeader() {
  auto* band = Place(new QFrame(this), "外形框1", 0, 0, 840, 76);
  AnchorEdges(band, kGrowRight);
  Place(new LogoWidget(band), "图片框1", 8, 8, 72, 68);
  auto* title = PlaceLabel(band, "标签1", "Velkarin查号软件", 80, 14, 268, 56);
  title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  // Opens the settings dialog; it sits in the header's empty right end, so
  // no control of the fixed layout moves.
  AnchorEdges(PlaceButton(band, "按钮_设置", "设置", 772, 24, 60, 28), kFollowRight);
}

void MainWindow::BuildCollectPage(QWidget* page) {
  // As tall as the buttons beside it and on their line.
  regionBox_ = Place(new QComboBox(page), "组合框1", 8, 40, 184, 32);
  regionBox_->setMaxVisibleItems(20);
  PlaceButton(page, "按钮1", "跳转该地区", 200, 40, 88, 32);
  PlaceButton(page, "按钮2", "采集逾期", 288, 40, 88, 32);
  PlaceButton(page, "按钮3", "采集号段", 376, 40, 88, 32);
  // The control carries the navigation bar; the view fills the rest of it.
  browserArea_ = Place(new BrowserFrame(page), "互联网浏览器1", 3, 74, 464, 480);
  AnchorEdges(browserArea_, kGrowBoth);
}

void MainWindow::BuildFilterPage(QWidget* page) {
  auto* group = PlaceGroup(page, "分组框4", "号牌筛选", 6, 40, 460, 172);
  AnchorEdges(group, kGrowRight);
  auto* hint = PlaceLabel(group, "透明标签4",
                          "*勾选下方投放号段，包含于不包含只支持数字，填888也可以筛选A8A8A8之类的号码[分隔符,]*", 9,
                          15, 443, 38);
  hint->setWordWrap(true);
  AnchorEdges(hint, kGrowRight);
  PlaceLabel(group, "透明标签10", "包含：", 8, 64, 44, 24);
  Place(new QLineEdit(QStringLiteral("8,68,69"), group), "编辑框1", 63, 61, 168, 28);
  PlaceLabel(group, "透明标签11", "不包含：", 8, 100, 52, 24);
  Place(new QLineEdit(QStringLiteral("4,37"), group), "编辑框2", 63, 97, 168, 28);
  PlaceButton(group, "超级按钮_筛选号牌", "筛选号牌", 260, 64, 188, 65)->setProperty("accent", true);
  // The shapes, on a line of their own under the patterns and the button;
  // empty at first, so the filter keeps what it kept before.
  PlaceLabel(group, "透明标签_号型", "号型：", 8, 136, 44, 24);
  auto* shapes = Place(new QLineEdit(group), "编辑框_号型", 63, 133, 260, 28);
  shapes->setPlaceholderText(QString::fromUtf8("如 AABB,ABAB,+3,88$"));
  AnchorEdges(shapes, kGrowRight);
  AnchorEdges(Place(CreateShapePresetBox(group, shapes), "组合框_号型", 331, 133, 117, 28), kFollowRight);

  auto* segments = PlaceGroup(page, "分组框5", "投放号段", 6, 220, 460, 328);
  AnchorEdges(segments, kGrowBoth);
  segmentList_ = Place(CreateReportList(segments, SegmentListColumns()), "超级列表框1", 14, 23, 430, 296);
  AnchorEdges(segmentList_, kGrowBoth);
  segmentMenu_ = CreateListMenu(segmentList_, "菜单2", SegmentMenuItems());
  segmentWork_ = new ListWorkStrip(segmentList_);
  segmentWork_->setObjectName(QString::fromUtf8("号段列表_进行中"));
}

void MainWindow::BuildCheckPage(QWidget* page) {
  auto* group = PlaceGroup(page, "分组框7", "查询是否占用", 6, 32, 460, 516);
  AnchorEdges(group, kGrowBoth);
  PlaceButton(group, "超级按钮_开始查询", "开始查询", 10, 24, 140, 50)->setProperty("accent", true);
  QPushButton* stop = PlaceButton(group, "超级按钮_停止查询", "停止查询", 160, 24, 140, 50);
  stop->setProperty("accent", true);
  stop->setDisabled(true);  // until a run starts
  PlaceButton(group, "超级按钮_导出号牌", "导出未选号牌", 310, 24, 140, 50)->setProperty("accent", true);
  // The counters hold seven digits whole (a list of millions of plates).
  PlaceLabel(group, "透明标签5", "剩余查询数：", 8, 84, 104, 28)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  remainingLabel_ = PlaceLabel(group, "透明标签_剩余", "0", 116, 84, 104, 28);
  remainingLabel_->setProperty("counter", true);
  PlaceLabel(group, "透明标签6", "可用数量：", 228, 84, 88, 28)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  availableLabel_ = PlaceLabel(group, "透明标签_可用", "0", 320, 84, 104, 28);
  availableLabel_->setProperty("counter", true);
  lineBox_ = Place(new QComboBox(group), "组合框2", 35, 113, 156, 23);
  // Which rows the plate list shows; the list itself keeps every row.
  PlaceLabel(group, "透明标签_显示", "显示：", 220, 113, 48, 23)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  viewFilterBox_ = Place(new QComboBox(group), "组合框_显示", 272, 113, 100, 23);
  for (const char* item : {"全部", "可用", "占用", "逾期", "失败", "未查"}) viewFilterBox_->addItem(QString::fromUtf8(item));
  BuildCheckOrderRow(group, 137);
  QLabel* legend = PlaceLabel(group, "透明标签1", "绿色可用，红色占用，蓝色逾期,灰色查询中", 40, 162, 394, 22);
  legend->setProperty("legend", true);
  AnchorEdges(legend, kGrowRight);
  // How far a check is: rows done of the run's rows, its rate and the time left.
  checkProgress_ = Place(new QProgressBar(group), "进度条_查询", 10, 186, 440, 20);
  checkProgress_->setRange(0, 1);
  checkProgress_->setValue(0);
  checkProgress_->setFormat(QStringLiteral("0 / 0"));
  checkProgress_->setAlignment(Qt::AlignCenter);
  AnchorEdges(checkProgress_, kGrowRight);
  rateLabel_ = PlaceLabel(group, "透明标签_速度", "", 10, 208, 440, 22);
  rateLabel_->setProperty("legend", true);
  AnchorEdges(rateLabel_, kGrowRight);
  // The list fills its area; the find line, while open, takes the area's foot.
  auto* plateArea = Place(new QWidget(group), "号牌列表区", 10, 232, 440, 276);
  AnchorEdges(plateArea, kGrowBoth);
  plateList_ = CreateReportList(plateArea, PlateListColumns());
  plateList_->setObjectName(QString::fromUtf8("超级列表框3"));
  plateList_->setItemDelegate(new ResultCellDelegate(plateList_));
  auto* areaLayout = new QVBoxLayout(plateArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->setSpacing(4);
  areaLayout->addWidget(plateList_, 1);
  areaLayout->addWidget(BuildFindBar(plateArea));
  areaLayout->addWidget(BuildPlateFoot(plateArea));
  areaLayout->activate();  // the list has its size before the page is first shown
  FitNumberColumn(plateList_, kWidestRowNumber);
  plateMenu_ = CreateListMenu(plateList_, "菜单", PlateMenuItems());
  plateWork_ = new ListWorkStrip(plateList_);
  plateWork_->setObjectName(QString::fromUtf8("号牌列表_进行中"));
}

// Which rows a check asks first and when it has found enough: the list's
// order or the highest score first, and a stop after N available plates.
void MainWindow::BuildCheckOrderRow(QWidget* group, int y) {
  PlaceLabel(group, "透明标签_查询顺序", "查询顺序：", 8, y, 76, 23)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  checkOrderBox_ = Place(new QComboBox(group), "组合框_查询顺序", 86, y, 118, 23);
  for (const char* item : {"列表顺序", "评分从高到低"}) checkOrderBox_->addItem(QString::fromUtf8(item));
  PlaceLabel(group, "透明标签_找到", "找到", 214, y, 34, 23)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  stopAfterBox_ = Place(new QSpinBox(group), "编辑框_找到可用数", 250, y, 76, 23);
  stopAfterBox_->setRange(0, 9999999);
  stopAfterBox_->setToolTip(QString::fromUtf8("0：不停止，查完全部号牌"));
  PlaceLabel(group, "透明标签_可用后停止", "个可用后停止", 330, y, 100, 23);
}

QWidget* MainWindow::BuildFindBar(QWidget* parent) {
  findBar_ = new QWidget(parent);
  findBar_->setObjectName(QString::fromUtf8("查找栏"));
  auto* row = new QHBoxLayout(findBar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QString::fromUtf8("查找号牌："), findBar_));
  findEdit_ = new QLineEdit(findBar_);
  findEdit_->setObjectName(QString::fromUtf8("编辑框_查找"));
  findEdit_->setPlaceholderText(QString::fromUtf8("号牌中的文字，回车找下一个，Esc关闭"));
  row->addWidget(findEdit_, 1);
  findNote_ = new QLabel(findBar_);
  findNote_->setObjectName(QString::fromUtf8("透明标签_查找"));
  findNote_->setProperty("legend", true);
  row->addWidget(findNote_);
  findBar_->hide();  // until Ctrl+F
  return findBar_;
}

QWidget* MainWindow::BuildPlateFoot(QWidget* parent) {
  auto* foot = new QWidget(parent);
  foot->setObjectName(QString::fromUtf8("号牌列表脚注"));
  auto* row = new QHBoxLayout(foot);
  row->setContentsMargins(0, 0, 0, 0);
  plateCount_ = new QLabel(QString::fromUtf8("共0个号牌"), foot);
  plateCount_->setObjectName(QString::fromUtf8("透明标签_数量"));
  plateCount_->setProperty("legend", true);
  row->addWidget(plateCount_, 1);
  followCheck_ = new QCheckBox(QString::fromUtf8("查询时跟随当前号牌"), foot);
  followCheck_->setObjectName(QString::fromUtf8("选择框_跟随"));
  row->addWidget(followCheck_);
  return foot;
}

void MainWindow::BuildLogGroup() {
  auto* group = PlaceGroup(this, "分组框2", "操作日志", 478, 80, 356, 556);
  AnchorEdges(group, {0.5, 0, 1, 1});
  logBox_ = Place(new QPlainTextEdit(group), "编辑框_日志", 8, 24, 340, 524);
  AnchorEdges(logBox_, kGrowBoth);
  logBox_->setReadOnly(true);
  logBox_->setUndoRedoEnabled(false);
}

void MainWindow::BuildAnnouncementGroup() {
  announcementGroup_ = PlaceGroup(this, "分组框1", "公告：", 76, 220, 328, 264);
  // Stays in the middle of the tab control as the window grows.
  AnchorEdges(announcementGroup_, {0.25, 0.5, 0.25, 0.5});
  announcementLabel_ = PlaceLabel(announcementGroup_, "透明标签_公告", "", 16, 26, 296, 212);
  announcementLabel_->setWordWrap(true);
  announcementLabel_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  announcementGroup_->raise();
  announcementGroup_->hide();  // until there is something to say
}

void MainWindow::SetAnnouncementText(const QString& text) {
  announcementLabel_->setText(text);
  ShowAnnouncementWhereWanted();
}

void MainWindow::DismissAnnouncement() {
  announcementDismissed_ = true;
  ShowAnnouncementWhereWanted();
}

void MainWindow::ShowAnnouncementWhereWanted() {
  // It covers the page in front; only the browser's page has room to spare
  // for it before the user signs in.
  constexpr int kCollectPage = 0;
  announcementGroup_->setVisible(!announcementDismissed_ && tabs_->CurrentPage() == kCollectPage &&
                                 !announcementLabel_->text().trimmed().isEmpty());
}

QPushButton* MainWindow::Button(const char* objectName) const {
  return findChild<QPushButton*>(QString::fromUtf8(objectName));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!hooks_.confirmClose || hooks_.confirmClose()) event->accept();
  else event->ignore();
}

}  // namespace vk
