#pragma once
// The main window "Velkarin查号软件": every control at its place, named as
// the rest of the program knows it (objectName); a larger window gives the
// browser, the lists and the log its extra room. It holds no logic: what its
// events mean is decided by the hooks the front end installs.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QSize>
#include <QTableView>
#include <QWidget>
#include <functional>

class QWebEngineView;

namespace vk {

class BrowserFrame;
class ListWorkStrip;
class TabControl;

// The entry of 组合框_查询顺序 that asks the highest-scored rows first (entry
// 0, "列表顺序", asks in list order).
inline constexpr int kScoreOrderEntry = 1;

// The window's first and smallest size: every control at its place.
inline constexpr QSize kMainWindowSize{840, 640};

struct MainWindowHooks {
  std::function<bool()> confirmClose;     // true lets the window close
  std::function<void(int)> tabClicked;
  std::function<void()> timerTick;        // every 3000 ms
  std::function<void()> aboutToBeDestroyed;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  void SetHooks(MainWindowHooks hooks) { hooks_ = std::move(hooks); }
  void StartTimer();

  TabControl* Tabs() const { return tabs_; }
  QComboBox* RegionBox() const { return regionBox_; }
  QComboBox* LineBox() const { return lineBox_; }
  QPlainTextEdit* LogBox() const { return logBox_; }
  QGroupBox* AnnouncementGroup() const { return announcementGroup_; }
  QLabel* AnnouncementLabel() const { return announcementLabel_; }
  // The announcement is shown over "号段采集" only, only while it has
  // something to say, and never again once dismissed (a tab click).
  void SetAnnouncementText(const QString& text);
  void DismissAnnouncement();
  QLabel* RemainingLabel() const { return remainingLabel_; }
  QLabel* AvailableLabel() const { return availableLabel_; }
  QLabel* RateLabel() const { return rateLabel_; }
  QProgressBar* CheckProgress() const { return checkProgress_; }
  // The browser view exists once the front end has opened the browser in
  // its frame (BrowserArea()->OpenView); nullptr before.
  QWebEngineView* Browser() const;
  BrowserFrame* BrowserArea() const { return browserArea_; }
  QTableView* SegmentList() const { return segmentList_; }
  QTableView* PlateList() const { return plateList_; }
  // Which rows the plate list shows (全部 / 可用 / 占用 / 逾期 / 失败 / 未查).
  QComboBox* ViewFilterBox() const { return viewFilterBox_; }
  // The check's order ("查询顺序：") and its "找到N个可用后停止" (0: never).
  QComboBox* CheckOrderBox() const { return checkOrderBox_; }
  QSpinBox* StopAfterBox() const { return stopAfterBox_; }
  // The find line under the plate list (hidden until opened), its text and its note.
  QWidget* FindBar() const { return findBar_; }
  QLineEdit* FindEdit() const { return findEdit_; }
  QLabel* FindNote() const { return findNote_; }
  // Under the plate list: how many rows the list and the current view hold,
  // and the option that keeps a running check's current row in view.
  QLabel* PlateCountLabel() const { return plateCount_; }
  QCheckBox* FollowCheckBox() const { return followCheck_; }
  // What a long command is doing, over the bottom of each list.
  ListWorkStrip* SegmentWork() const { return segmentWork_; }
  ListWorkStrip* PlateWork() const { return plateWork_; }
  QMenu* SegmentMenu() const { return segmentMenu_; }  // 菜单2
  QMenu* PlateMenu() const { return plateMenu_; }      // 菜单
  QPushButton* Button(const char* objectName) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildHeader();
  void BuildCollectPage(QWidget* page);
  void BuildFilterPage(QWidget* page);
  void BuildCheckPage(QWidget* page);
  void BuildCheckOrderRow(QWidget* group, int y);
  QWidget* BuildFindBar(QWidget* parent);
  QWidget* BuildPlateFoot(QWidget* parent);
  void ShowAnnouncementWhereWanted();
  void BuildLogGroup();
  void BuildAnnouncementGroup();

  MainWindowHooks hooks_;
  QTimer trimTimer_;
  TabControl* tabs_ = nullptr;
  QComboBox* regionBox_ = nullptr;
  QComboBox* lineBox_ = nullptr;
  QPlainTextEdit* logBox_ = nullptr;
  QGroupBox* announcementGroup_ = nullptr;
  QLabel* announcementLabel_ = nullptr;
  bool announcementDismissed_ = false;
  QLabel* remainingLabel_ = nullptr;
  QLabel* availableLabel_ = nullptr;
  QLabel* rateLabel_ = nullptr;
  QProgressBar* checkProgress_ = nullptr;
  BrowserFrame* browserArea_ = nullptr;
  QTableView* segmentList_ = nullptr;
  QTableView* plateList_ = nullptr;
  QComboBox* viewFilterBox_ = nullptr;
  QComboBox* checkOrderBox_ = nullptr;
  QSpinBox* stopAfterBox_ = nullptr;
  QWidget* findBar_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
  QLabel* findNote_ = nullptr;
  QLabel* plateCount_ = nullptr;
  QCheckBox* followCheck_ = nullptr;
  ListWorkStrip* segmentWork_ = nullptr;
  ListWorkStrip* plateWork_ = nullptr;
  QMenu* segmentMenu_ = nullptr;
  QMenu* plateMenu_ = nullptr;
};

}  // namespace vk
