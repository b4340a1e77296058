#pragma once
// The main window and its log box behind the logic's ports. Safe from any
// thread; if the window is gone, writes are dropped and reads answer empty.

#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>
#include <string>

#include "ports/log_port.h"
#include "ports/main_window_port.h"
#include "platform/qt/window/main_window.h"

namespace vk {

// Lives on the window thread for as long as a port needs to reach it; the
// target of every carried-over call, so none is ever sent to a dead object.
class GuiAnchor {
 public:
  GuiAnchor();
  ~GuiAnchor();
  GuiAnchor(const GuiAnchor&) = delete;
  GuiAnchor& operator=(const GuiAnchor&) = delete;
  QObject* Object() const { return object_; }

 private:
  QObject* object_;
};

class QtMainWindowPort : public MainWindowPort {
 public:
  explicit QtMainWindowPort(MainWindow* window = nullptr) : window_(window) { WatchRegionBox(); }
  void Bind(MainWindow* window) { window_ = window; WatchRegionBox(); }

  void AddRegionItem(const std::string& text) override;
  void SelectRegionItem(int index) override;
  int RegionSelectedIndex() override;
  std::string RegionItemText(int index) override;
  std::string RegionSelectedText() override;
  void AddLineItem(const std::string& text) override;
  void SelectLineItem(int index) override;
  int LineSelectedIndex() override;
  bool CheckInScoreOrder() override;
  int CheckStopAfter() override;
  void SetLabelText(WindowLabel label, const std::string& text) override;
  void SetCheckProgress(int done, int total) override;
  void SetButtonDisabled(WindowButton button, bool disabled) override;
  void SetMenuItemDisabled(WindowMenuItem item, bool disabled) override;
  void ShowListWork(WindowList list, const std::string& text) override;
  void ShowListRow(WindowList list, std::size_t position) override;
  void SetControlVisible(WindowControl control, bool visible) override;
  void SetCurrentPage(int page) override;
  std::string EditText(WindowEdit edit) override;
  void NavigateBrowser(const std::string& url) override;

 private:
  // Now when called on the window's thread, else queued.
  void Write(std::function<void(MainWindow&)> change);
  // Always queued, so texts from several threads land in the order they were set.
  void Queue(std::function<void(MainWindow&)> change);
  template <class T>
  T Read(std::function<T(MainWindow&)> query, T whenGone);
  void WatchRegionBox();

  // The selected region's text, kept by the box's own change signal, so a
  // worker asking for it once per plate does not wait on the window thread.
  struct RegionText {
    std::mutex mutex;
    std::string gbk;
  };

  GuiAnchor anchor_;
  QPointer<MainWindow> window_;
  std::shared_ptr<RegionText> regionText_ = std::make_shared<RegionText>();
};

// The log keeps its text as GBK bytes with "\r\n" line ends (what the logic
// measures and reads) and mirrors it into the box for display. Text and box
// change under one lock, so both see the lines in the same order.
class QtLogBox : public LogPort {
 public:
  explicit QtLogBox(MainWindow* window = nullptr) : window_(window) {}
  void Bind(MainWindow* window) { window_ = window; }

  std::size_t LogByteLength() override;
  std::string LogText() override;
  void SetLogText(const std::string& text) override;
  void AppendLogText(const std::string& text) override;
  void ScrollLogToBottom() override;

 private:
  GuiAnchor anchor_;
  QPointer<MainWindow> window_;
  std::mutex mutex_;
  std::string text_;
};

}  // namespace vk
