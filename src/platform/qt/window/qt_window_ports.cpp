/*
 * Carries the logic's calls over to the window thread and turns GBK bytes into QString on the way
 * in, and back on the way out. A change travels as a closure with a guarded window pointer, while
 * a read waits there for its answer. Labels, progress and log text are always queued, which keeps
 * their order across threads. The selected region's text and the whole log are also kept here
 * behind mutexes, so reading those needs no trip to the window thread.
 */
#include "platform/qt/window/qt_window_ports.h"

#include <QCoreApplication>
#include <algorithm>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QUrl>
#include <QWebEngineView>

#include "platform/qt/gui_thread.h"
#include "platform/qt/lists/list_menus.h"
#include "platform/qt/lists/list_work_strip.h"
#include "platform/qt/lists/plate_view.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window/tab_control.h"

namespace vk {

// The application object must exist before any port is built. The anchor has no parent, which
// moveToThread requires, and is moved by the thread that created it.
GuiAnchor::GuiAnchor() : object_(new QObject) { object_->moveToThread(QCoreApplication::instance()->thread()); }

// The port may be destroyed on another thread, so the deletion is left to the event loop of the
// anchor's own thread.
GuiAnchor::~GuiAnchor() { object_->deleteLater(); }

void QtMainWindowPort::Write(std::function<void(MainWindow&)> change) {
  QPointer<MainWindow> window = window_;
  RunOnGui(anchor_.Object(), [window, change = std::move(change)] {
    // Tested on arrival, because the window can be destroyed while the change is waiting.
    if (window) change(*window);
  });
}

template <class T>
T QtMainWindowPort::Read(std::function<T(MainWindow&)> query, T whenGone) {
  QPointer<MainWindow> window = window_;
  // Capturing by reference works because the call returns only once it has the answer, so query
  // and whenGone outlive their use.
  return CallOnGui<T>(anchor_.Object(), [&]() -> T { return window ? query(*window) : whenGone; });
}

void QtMainWindowPort::AddRegionItem(const std::string& text) {
  // Converted before the hand-over, so the closure owns its text and the caller's string may go
  // away.
  Write([q = FromGbk(text)](MainWindow& w) { w.RegionBox()->addItem(q); });
}

void QtMainWindowPort::SelectRegionItem(int index) {
  Write([index](MainWindow& w) { w.RegionBox()->setCurrentIndex(index); });
}

int QtMainWindowPort::RegionSelectedIndex() {
  // -1 is also the combo box's own index for no selection, so a missing window reads as nothing
  // chosen.
  return Read<int>([](MainWindow& w) { return w.RegionBox()->currentIndex(); }, -1);
}

std::string QtMainWindowPort::RegionItemText(int index) {
  return Read<std::string>(
      [index](MainWindow& w) {
        return index >= 0 && index < w.RegionBox()->count() ? ToGbk(w.RegionBox()->itemText(index)) : std::string();
      },
      {});
}

void QtMainWindowPort::WatchRegionBox() {
  QPointer<MainWindow> window = window_;
  if (!window) return;
  // The signal handler shares ownership of the cache, so it stays valid even if the port goes
  // before the window.
  std::shared_ptr<RegionText> cache = regionText_;
  RunOnGui(anchor_.Object(), [window, cache] {
    if (!window) return;
    auto remember = [cache](const QString& text) {
      std::lock_guard lock(cache->mutex);
      cache->gbk = ToGbk(text);
    };
    // The signal reports changes only, so the text already selected has to be stored first.
    remember(window->RegionBox()->currentText());
    QObject::connect(window->RegionBox(), &QComboBox::currentTextChanged, window, remember);
  });
}

// A worker's SelectRegionItem shows up here only after the window thread has applied it.
std::string QtMainWindowPort::RegionSelectedText() {
  std::lock_guard lock(regionText_->mutex);
  return regionText_->gbk;
}

void QtMainWindowPort::AddLineItem(const std::string& text) {
  Write([q = FromGbk(text)](MainWindow& w) { w.LineBox()->addItem(q); });
}

void QtMainWindowPort::SelectLineItem(int index) {
  Write([index](MainWindow& w) { w.LineBox()->setCurrentIndex(index); });
}

int QtMainWindowPort::LineSelectedIndex() {
  return Read<int>([](MainWindow& w) { return w.LineBox()->currentIndex(); }, -1);
}

bool QtMainWindowPort::CheckInScoreOrder() {
  return Read<bool>([](MainWindow& w) { return w.CheckOrderBox()->currentIndex() == kScoreOrderEntry; }, false);
}

int QtMainWindowPort::CheckStopAfter() {
  // 0 means no limit, so without a window the check is not cut short.
  return Read<int>([](MainWindow& w) { return w.StopAfterBox()->value(); }, 0);
}

void QtMainWindowPort::Queue(std::function<void(MainWindow&)> change) {
  QPointer<MainWindow> window = window_;
  PostToGui(anchor_.Object(), [window, change = std::move(change)] {
    if (window) change(*window);
  });
}

void QtMainWindowPort::SetLabelText(WindowLabel label, const std::string& text) {
  // Queued even on the window's own thread: a worker's text queued a moment
  // earlier must not land after this one.
  Queue([label, q = FromGbk(text)](MainWindow& w) {
    switch (label) {
      case WindowLabel::Remaining: w.RemainingLabel()->setText(q); break;
      case WindowLabel::Available: w.AvailableLabel()->setText(q); break;
      case WindowLabel::Announcement: w.SetAnnouncementText(q); break;
      case WindowLabel::CheckRate: w.RateLabel()->setText(q); break;
    }
  });
}

void QtMainWindowPort::SetCheckProgress(int done, int total) {
  Queue([done, total](MainWindow& w) {
    // An empty run still shows "0 / 0" rather than a busy bar.
    w.CheckProgress()->setRange(0, std::max(total, 1));
    // QProgressBar ignores values outside its range, hence the clamp. The text keeps the raw
    // numbers: 12 done of 10 fills the bar at 10 and reads "12 / 10".
    w.CheckProgress()->setValue(std::clamp(done, 0, std::max(total, 1)));
    w.CheckProgress()->setFormat(QStringLiteral("%1 / %2").arg(done).arg(total));
  });
}

void QtMainWindowPort::SetButtonDisabled(WindowButton button, bool disabled) {
  // Indexed by WindowButton's value, so the order must match the enum. Each name must equal the
  // objectName MainWindow gives the button, or the lookup finds nothing and the call has no
  // effect.
  static const char* const kNames[] = {"按钮1", "按钮2", "按钮3", "超级按钮_筛选号牌",
                                       "超级按钮_开始查询", "超级按钮_停止查询", "超级按钮_导出号牌"};
  const char* name = kNames[static_cast<int>(button)];
  Write([name, disabled](MainWindow& w) {
    if (QPushButton* b = w.Button(name)) b->setDisabled(disabled);
  });
}

void QtMainWindowPort::SetMenuItemDisabled(WindowMenuItem item, bool disabled) {
  // WindowMenuItem lists the menu's items in the menu's order.
  const char* text = PlateMenuItems().at(static_cast<std::size_t>(item));
  Write([text, disabled](MainWindow& w) {
    if (QAction* action = MenuItem(w.PlateMenu(), text)) action->setDisabled(disabled);
  });
}

void QtMainWindowPort::ShowListWork(WindowList list, const std::string& text) {
  Write([list, q = FromGbk(text)](MainWindow& w) {
    (list == WindowList::Plates ? w.PlateWork() : w.SegmentWork())->Show(q);
  });
}

void QtMainWindowPort::ShowListRow(WindowList list, std::size_t position) {
  Write([list, position](MainWindow& w) {
    ScrollToListRow(list == WindowList::Plates ? w.PlateList() : w.SegmentList(), position);
  });
}

// Only hiding the announcement has an effect; every other request, including one to show it,
// changes nothing.
void QtMainWindowPort::SetControlVisible(WindowControl control, bool visible) {
  Write([control, visible](MainWindow& w) {
    // Once hidden it stays hidden; it shows only where and while it has something to say.
    if (control == WindowControl::AnnouncementGroup && !visible) w.DismissAnnouncement();
  });
}

void QtMainWindowPort::SetCurrentPage(int page) {
  Write([page](MainWindow& w) { w.Tabs()->SetCurrentPage(page); });
}

std::string QtMainWindowPort::EditText(WindowEdit edit) {
  // WindowEdit lists the boxes in this order.
  static const char* const kNames[] = {"编辑框1", "编辑框2", "编辑框_号型"};
  const char* name = kNames[static_cast<int>(edit)];
  return Read<std::string>(
      [name](MainWindow& w) {
        auto* box = w.findChild<QLineEdit*>(QString::fromUtf8(name));
        return box ? ToGbk(box->text()) : std::string();
      },
      {});
}

void QtMainWindowPort::NavigateBrowser(const std::string& url) {
  Write([target = QUrl(FromGbk(url))](MainWindow& w) {
    if (target.isValid()) w.Browser()->setUrl(target);
  });
}

// Counts stored GBK bytes, not displayed characters: "号\r\n" is 2 + 2 = 4 here.
std::size_t QtLogBox::LogByteLength() {
  std::lock_guard lock(mutex_);
  return text_.size();
}

std::string QtLogBox::LogText() {
  std::lock_guard lock(mutex_);
  return text_;
}

// The box shows "\n" line ends; the text keeps "\r\n".
static QString ForDisplay(const std::string& gbk) {
  // Each piece is converted on its own, so a caller must not split a two-byte character or a
  // "\r\n" between two appends.
  QString text = FromGbk(gbk);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

void QtLogBox::SetLogText(const std::string& text) {
  // Held until the update is posted, so the box receives updates in the order the text took them.
  // Posting does not wait for the window thread, so a log call made there cannot deadlock with
  // this one.
  std::lock_guard lock(mutex_);
  text_ = text;
  QPointer<MainWindow> window = window_;
  PostToGui(anchor_.Object(), [window, q = ForDisplay(text)] {
    if (window) window->LogBox()->setPlainText(q);
  });
}

void QtLogBox::AppendLogText(const std::string& text) {
  std::lock_guard lock(mutex_);
  text_ += text;
  QPointer<MainWindow> window = window_;
  PostToGui(anchor_.Object(), [window, q = ForDisplay(text)] {
    if (!window) return;
    // A separate cursor leaves the box's own one out of it, and insertText adds no line break of
    // its own, so one line may arrive in several pieces.
    QTextCursor cursor(window->LogBox()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(q);
  });
}

void QtLogBox::ScrollLogToBottom() {
  QPointer<MainWindow> window = window_;
  std::lock_guard lock(mutex_);
  PostToGui(anchor_.Object(), [window] {
    // The maximum is read when this runs, after the text posted earlier has gone in; read at the
    // call, it could be too small.
    if (window) window->LogBox()->verticalScrollBar()->setValue(window->LogBox()->verticalScrollBar()->maximum());
  });
}

}  // namespace vk
