#pragma once
// In-memory stand-ins for the ports, for core tests: they record what the
// logic did and answer what a test sets up. Thread-safe like the real ones.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "ports/clock_port.h"
#include "ports/file_dialog_port.h"
#include "ports/log_port.h"
#include "ports/main_window_port.h"
#include "ports/message_box_port.h"
#include "ports/secret_store_port.h"
#include "ports/files_port.h"
#include "ports/skin_port.h"
#include "ports/system_port.h"

namespace vk::test {

class FakeWindow : public MainWindowPort {
 public:
  void AddRegionItem(const std::string& text) override { Lock l(m); regions.push_back(text); }
  void SelectRegionItem(int index) override { Lock l(m); regionIndex = index; }
  int RegionSelectedIndex() override { Lock l(m); return regionIndex; }
  std::string RegionItemText(int index) override {
    Lock l(m);
    return index >= 0 && index < int(regions.size()) ? regions[index] : std::string();
  }
  std::string RegionSelectedText() override {
    Lock l(m);
    return regionIndex >= 0 && regionIndex < int(regions.size()) ? regions[regionIndex] : std::string();
  }
  void AddLineItem(const std::string& text) override { Lock l(m); lines.push_back(text); }
  void SelectLineItem(int index) override { Lock l(m); lineIndex = index; }
  int LineSelectedIndex() override { Lock l(m); return lineIndex; }
  void SetLabelText(WindowLabel label, const std::string& text) override { Lock l(m); labels[label] = text; }
  void SetCheckProgress(int done, int total) override {
    Lock l(m);
    progress = {done, total};
    progressShown.push_back(progress);
  }
  void SetButtonDisabled(WindowButton button, bool disabled) override {
    {
      Lock l(m);
      buttonsDisabled[button] = disabled;
      buttonChanges[button].push_back(disabled);
    }
    buttonsChanged.notify_all();
  }
  void SetMenuItemDisabled(WindowMenuItem item, bool disabled) override {
    {
      Lock l(m);
      menuItemChanges[item].push_back(disabled);
    }
    buttonsChanged.notify_all();
  }
  void ShowListWork(WindowList list, const std::string& text) override {
    {
      Lock l(m);
      listWork[list].push_back(text);
    }
    buttonsChanged.notify_all();
  }
  void ShowListRow(WindowList list, std::size_t position) override { Lock l(m); rowsShown[list].push_back(position); }
  void SetControlVisible(WindowControl control, bool visible) override { Lock l(m); visible_[control] = visible; }
  void SetCurrentPage(int page) override { Lock l(m); currentPage = page; }
  std::string EditText(WindowEdit edit) override {
    Lock l(m);
    if (failEditText) throw std::runtime_error("edit box gone");
    return edits[edit];
  }
  void NavigateBrowser(const std::string& url) override { Lock l(m); browserUrls.push_back(url); }
  bool CheckInScoreOrder() override { Lock l(m); return scoreOrder; }
  int CheckStopAfter() override { Lock l(m); return stopAfter; }

  // Waits until button is in the given state (set by another thread).
  bool WaitForButton(WindowButton button, bool disabled, std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock l(m);
    return buttonsChanged.wait_for(l, bound, [&] {
      auto it = buttonsDisabled.find(button);
      return it != buttonsDisabled.end() && it->second == disabled;
    });
  }

  bool IsVisible(WindowControl control) { Lock l(m); auto it = visible_.find(control); return it == visible_.end() || it->second; }

  using Lock = std::lock_guard<std::mutex>;
  std::mutex m;
  std::vector<std::string> regions, lines;
  std::vector<std::string> browserUrls;  // every NavigateBrowser, in order
  int regionIndex = -1, lineIndex = -1, currentPage = 0;
  std::map<WindowLabel, std::string> labels;
  std::pair<int, int> progress{0, 0};               // done, total of the check's progress bar
  std::vector<std::pair<int, int>> progressShown;   // every one, in order
  std::map<WindowButton, bool> buttonsDisabled;
  // Every state each button was set to, in order (true: disabled); a button
  // never touched has no entry, where buttonsDisabled[button] would read false.
  std::map<WindowButton, std::vector<bool>> buttonChanges;
  // Every state each plate menu item was set to, and every text shown on each list, in order.
  std::map<WindowMenuItem, std::vector<bool>> menuItemChanges;
  std::map<WindowList, std::vector<std::string>> listWork;
  std::map<WindowList, std::vector<std::size_t>> rowsShown;  // ShowListRow
  std::condition_variable buttonsChanged;  // also for menu items and list work
  bool scoreOrder = false;  // 组合框_查询顺序: 评分从高到低
  int stopAfter = 0;         // 找到N个可用后停止
  bool failEditText = false;  // EditText throws, as a broken front end might
  std::map<WindowEdit, std::string> edits{{WindowEdit::IncludePatterns, "8,68,69"},
                                          {WindowEdit::ExcludePatterns, "4,37"},
                                          {WindowEdit::NumberShapes, ""}};

 private:
  std::map<WindowControl, bool> visible_;
};

class FakeLogBox : public LogPort {
 public:
  std::size_t LogByteLength() override { std::lock_guard l(m); return text.size(); }
  std::string LogText() override { std::lock_guard l(m); return text; }
  void SetLogText(const std::string& t) override { { std::lock_guard l(m); text = t; ++clears; } changed.notify_all(); }
  void AppendLogText(const std::string& t) override {
    {
      std::lock_guard l(m);
      text += t;
      appended.push_back(t);
    }
    changed.notify_all();
  }
  void ScrollLogToBottom() override { std::lock_guard l(m); ++scrolls; }

  // Waits until the log text ends with tail (written by another thread).
  bool WaitForEnding(const std::string& tail, std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock l(m);
    return changed.wait_for(l, bound, [&] { return text.ends_with(tail); });
  }

  std::mutex m;
  std::condition_variable changed;
  std::string text;
  std::vector<std::string> appended;  // every text appended, in order (the box may have been emptied since)
  int clears = 0, scrolls = 0;
};

struct ShownMessage {
  std::string text;
  int buttons, icon;
  std::string title;
  bool owned;
};

class FakeMessages : public MessageBoxPort {
 public:
  int ShowMessage(const std::string& text, int buttons, int icon, const std::string& title, bool owned) override {
    std::lock_guard l(m);
    shown.push_back({text, buttons, icon, title, owned});
    changed.notify_all();
    return answer;
  }
  // Waits until count messages have been shown in all (by another thread).
  bool WaitForMessages(std::size_t count, std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock l(m);
    return changed.wait_for(l, bound, [&] { return shown.size() >= count; });
  }
  std::mutex m;
  std::condition_variable changed;
  std::vector<ShownMessage> shown;
  int answer = kAnswerOk;
};

class FakeClock : public ClockPort {
 public:
  LocalTime Now() override { return now; }
  bool IsTwentyFourHourClock() override { return twentyFour; }
  std::int64_t SteadyMilliseconds() override { return steadyMs.load(); }
  LocalTime now{2019, 5, 23, 14, 3, 27};
  bool twentyFour = true;
  std::atomic<std::int64_t> steadyMs{0};  // moved on by the test
};

class FakeSystem : public SystemPort {
 public:
  MarkerOutcome AcquireInstanceMarker(const std::string& name) override { markerName = name; return marker; }
  std::string RunDirectory() override { return runDirectory; }
  bool CreateDirectories(const std::string& path) override { std::lock_guard l(m); created.push_back(path); return true; }
  bool IsDirectory(const std::string&) override { return false; }
  void ReleaseFreeMemory() override { std::lock_guard l(m); ++trims; }

  std::mutex m;
  MarkerOutcome marker = MarkerOutcome::Acquired;
  std::string markerName, runDirectory = "/opt/velkarin";
  std::vector<std::string> created;
  int trims = 0;
};

// Answers with the path a test sets, or cancels when it is empty; records the modes asked for.
class FakeFileDialog : public FileDialogPort {
 public:
  bool ChooseFile(FileDialogMode mode, const std::string& filter, const std::string& defaultExtension,
                  std::string& path) override {
    std::lock_guard l(m);
    modes.push_back(mode);
    lastFilter = filter;
    lastExtension = defaultExtension;
    if (answer.empty()) return false;
    path = answer;
    return true;
  }
  std::mutex m;
  std::string answer, lastFilter, lastExtension;
  std::vector<FileDialogMode> modes;
};

// Files in memory, path to bytes. Reading a path never written fails, and so
// does writing a path listed in unwritable. Records how each was written.
class FakeFiles : public FilesPort {
 public:
  bool ReadWholeFile(const std::string& path, std::string& contents) override {
    std::lock_guard l(m);
    auto it = files.find(path);
    if (it == files.end()) return false;
    contents = it->second;
    return true;
  }
  bool WriteWholeFile(const std::string& path, const std::string& contents,
                      FileAccess access = FileAccess::Usual) override {
    std::lock_guard l(m);
    for (const std::string& refused : unwritable)
      if (refused == path) return false;
    files[path] = contents;
    accessOf[path] = access;
    return true;
  }
  // Kept with the others; outputs lists the paths written this way.
  bool WriteOutputFile(const std::string& path, const std::string& contents) override {
    if (!WriteWholeFile(path, contents)) return false;
    std::lock_guard l(m);
    outputs.push_back(path);
    return true;
  }
  std::mutex m;
  std::map<std::string, std::string> files;
  std::map<std::string, FileAccess> accessOf;
  std::vector<std::string> outputs;
  std::vector<std::string> unwritable;
};

class FakeSkin : public SkinPort {
 public:
  bool AttachSkin() override { attached = true; return true; }
  void DetachSkin() override { attached = false; }
  bool attached = false;
};

// A credential store in memory; one that does not answer (answers false)
// keeps nothing, like a desktop without a Secret Service.
class FakeSecretStore : public SecretStorePort {
 public:
  explicit FakeSecretStore(bool answers = true) : answers_(answers) {}
  bool ReadSecret(const std::string& key, std::string& secret) override {
    if (!answers_ || !secrets.contains(key)) return false;
    secret = secrets[key];
    return true;
  }
  bool WriteSecret(const std::string& key, const std::string& secret) override {
    if (answers_) secrets[key] = secret;
    return answers_;
  }
  std::map<std::string, std::string> secrets;

 private:
  bool answers_;
};

// A credential store slow to answer: each read waits until Answer() (or
// 30 s), as a desktop store that is still starting or asks to be unlocked.
class GatedSecretStore : public FakeSecretStore {
 public:
  using FakeSecretStore::FakeSecretStore;
  bool ReadSecret(const std::string& key, std::string& secret) override {
    {
      std::unique_lock l(gate_);
      reading_ = true;
      changed_.notify_all();
      changed_.wait_for(l, std::chrono::seconds(30), [this] { return answered_; });
    }
    return FakeSecretStore::ReadSecret(key, secret);
  }
  // Waits until a read is waiting for its answer.
  bool WaitForRead() {
    std::unique_lock l(gate_);
    return changed_.wait_for(l, std::chrono::seconds(30), [this] { return reading_; });
  }
  void Answer() {
    { std::lock_guard l(gate_); answered_ = true; }
    changed_.notify_all();
  }

 private:
  std::mutex gate_;
  std::condition_variable changed_;
  bool reading_ = false;
  bool answered_ = false;
};

// An App over fakes, with typed access to each fake.
struct FakeApp {
  FakeWindow* window;
  FakeLogBox* log;
  FakeMessages* messages;
  FakeClock* clock;
  FakeSystem* system;
  FakeSkin* skin;
  FakeFileDialog* fileDialog;
  FakeFiles* files;
  std::shared_ptr<App> app;

  FakeApp() {
    AppPorts ports;
    ports.window = std::make_unique<FakeWindow>();
    ports.logBox = std::make_unique<FakeLogBox>();
    ports.messages = std::make_unique<FakeMessages>();
    ports.clock = std::make_unique<FakeClock>();
    ports.system = std::make_unique<FakeSystem>();
    ports.skin = std::make_unique<FakeSkin>();
    ports.files = std::make_unique<FakeFiles>();
    window = static_cast<FakeWindow*>(ports.window.get());
    log = static_cast<FakeLogBox*>(ports.logBox.get());
    messages = static_cast<FakeMessages*>(ports.messages.get());
    clock = static_cast<FakeClock*>(ports.clock.get());
    system = static_cast<FakeSystem*>(ports.system.get());
    skin = static_cast<FakeSkin*>(ports.skin.get());
    files = static_cast<FakeFiles*>(ports.files.get());
    app = std::make_shared<App>(std::move(ports));
    auto dialog = std::make_shared<FakeFileDialog>();
    fileDialog = dialog.get();
    app->SetFileDialog(dialog);
  }
};

}  // namespace vk::test
