#include "platform/qt/saved_work.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "app/commands/saved_check_state.h"
#include "app/saved_choices.h"
#include "app/saved_lists.h"
#include "app/store_texts.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/lists/list_work_strip.h"
#include "platform/qt/window/main_window.h"
#include "platform/qt/window/tab_control.h"
#include "platform/sqlite/work_store_opening.h"
#include "text/encoding.h"

namespace vk {

namespace {

// The buttons that fill or read a whole list: idle while the lists load.
// ("开始查询" waits for the token's loader, which gives it back itself; a
// check reads the plate list only once the user presses it.)
constexpr const char* kListButtons[] = {"超级按钮_筛选号牌", "超级按钮_导出号牌", "按钮3"};

// The filter's boxes and the choice each is kept as.
constexpr std::pair<const char*, const char*> kKeptEdits[] = {
    {"编辑框1", kIncludeChoice}, {"编辑框2", kExcludeChoice}, {"编辑框_号型", kShapesChoice}};

// The lists and their buttons taken out of use while loading, or given back.
void SetListsEnabled(MainWindow* window, bool enabled) {
  window->PlateList()->setEnabled(enabled);
  window->SegmentList()->setEnabled(enabled);
  for (const char* name : kListButtons)
    if (QPushButton* button = window->Button(name)) button->setEnabled(enabled);
  window->PlateWork()->Show(enabled ? QString() : QString::fromUtf8("正在读取上次保存的列表…"));
}

QLineEdit* Edit(MainWindow* window, const char* name) {
  return window->findChild<QLineEdit*>(QString::fromUtf8(name));
}

}  // namespace

SavedWork::SavedWork(std::shared_ptr<App> app) : app_(std::move(app)) {}

SavedWork::~SavedWork() { Close(); }

void SavedWork::Log(const std::vector<std::string>& notesUtf8) {
  for (const std::string& note : notesUtf8) app_->Log().AppendLog(Utf8ToGbk(note));
}

void SavedWork::Open() {
  WorkStoreOpening opening = OpenWorkStore(app_->DataFolder(), StoreUse::Write);
  Log(opening.notes);
  if (opening.outcome == WorkStoreOpening::Outcome::Unwritable) {
    // The file stays as it is; what it holds is shown all the same.
    opening = OpenWorkStore(app_->DataFolder(), StoreUse::Read);
    readOnly_ = opening.outcome == WorkStoreOpening::Outcome::Opened;
    if (opening.outcome != WorkStoreOpening::Outcome::Missing) Log(opening.notes);
    if (readOnly_) Log({ReadOnlyThisRunText()});
  }
  opened_ = std::move(opening.store);
  if (opened_) app_->SetSavedChoices(opened_->ReadChoices());
}

void SavedWork::Attach(MainWindow* window) {
  window_ = window;
  const std::map<std::string, std::string> saved = app_->SavedChoices();
  for (const auto& [edit, choice] : kKeptEdits)
    if (const auto it = saved.find(choice); it != saved.end()) Edit(window, edit)->setText(QString::fromStdString(it->second));
  TabControl* tabs = window->Tabs();
  tabs->SetCurrentPage(SavedIndex(saved, kPageChoice, tabs->PageCount(), tabs->CurrentPage()));
  QComboBox* order = window->CheckOrderBox();
  order->setCurrentIndex(SavedIndex(saved, kCheckOrderChoice, order->count(), 0));
  QSpinBox* stopAfter = window->StopAfterBox();
  stopAfter->setValue(SavedIndex(saved, kStopAfterChoice, stopAfter->maximum() + 1, 0));
  FollowChoices(window);
  if (!opened_) return;  // nothing kept this run
  SetListsEnabled(window, false);
  loader_ = std::thread([this, store = std::move(opened_)]() mutable { Load(std::move(store)); });
}

void SavedWork::FollowChoices(MainWindow* window) {
  StoreWriter* writer = &writer_;
  for (const auto& [edit, choice] : kKeptEdits)
    QObject::connect(Edit(window, edit), &QLineEdit::textChanged, window,
                     [writer, choice](const QString& text) { writer->SetChoice(choice, text.toStdString()); });
  const std::pair<QComboBox*, const char*> boxes[] = {{window->RegionBox(), kRegionChoice},
                                                      {window->LineBox(), kLineChoice},
                                                      {window->CheckOrderBox(), kCheckOrderChoice}};
  for (const auto& [box, choice] : boxes)
    QObject::connect(box, &QComboBox::currentIndexChanged, window, [writer, choice](int index) {
      if (index >= 0) writer->SetChoice(choice, std::to_string(index));
    });
  QObject::connect(window->StopAfterBox(), &QSpinBox::valueChanged, window,
                   [writer](int n) { writer->SetChoice(kStopAfterChoice, std::to_string(n)); });
  QObject::connect(window->Tabs()->Bar(), &QTabBar::currentChanged, window, [writer](int index) {
    if (index >= 0) writer->SetChoice(kPageChoice, std::to_string(index));
  });
}

// On the loader's thread.
void SavedWork::Load(std::unique_ptr<SqliteWorkStore> store) {
  if (!LoadSavedLists(*store, app_->Segments(), app_->Plates())) {
    std::string note;
    if (readOnly_ || store->LastFault() != StoreFault::Damaged) {
      // Not the file's fault: it stays, and an empty list must not overwrite it.
      Log({store->LastFaultText(), NotKeptThisRunText()});
      store.reset();
    } else {
      const bool replaced = store->ReplaceDamaged(note);
      Log({note});
      if (!replaced) store.reset();
    }
  }
  // A check the last run left unfinished is seen at once, counters and all.
  ShowSavedCheckState(*app_);
  if (store && !readOnly_) {
    writer_.Follow(SavedList::Segments, app_->Segments());
    writer_.Follow(SavedList::Plates, app_->Plates());
    writer_.SetReport([this](const std::string& line) { Log({line}); });
    writer_.Start(std::move(store));
  }
  // The window may be gone by now: the call goes by the application.
  PostToGui(QCoreApplication::instance(), [window = window_] {
    if (window) SetListsEnabled(window, true);
  });
}

void SavedWork::Close() {
  if (loader_.joinable()) loader_.join();
  writer_.Stop();
}

}  // namespace vk
