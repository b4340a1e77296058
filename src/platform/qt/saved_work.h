#pragma once
// The window's side of the work store: opens velkarin.db in the data folder,
// gives back the choices and the lists of the last run, and keeps the store
// following them (StoreWriter) until the program ends.
//
// The lists load on a thread of their own, a batch at a time, so the window
// is up at once and shows the first rows while the rest come; until the last
// row is in, the lists and the buttons that work on them are disabled.
//
// A store that cannot be written now (a full disk, a read-only folder, an
// I/O error) stays where it is: the lists are read from it when it can be
// read, and the log says that this run's changes are not kept. Only a
// damaged file is put aside.

#include <QPointer>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/store_writer.h"

namespace vk {

class MainWindow;
class SqliteWorkStore;

class SavedWork {
 public:
  explicit SavedWork(std::shared_ptr<App> app);
  ~SavedWork();  // Close()
  SavedWork(const SavedWork&) = delete;
  SavedWork& operator=(const SavedWork&) = delete;

  // Opens the store (what happened goes to the log) and hands its choices to
  // the app, before the loader reads them.
  void Open();
  // Puts the saved choices into the window's controls, follows their
  // changes and starts loading the lists.
  void Attach(MainWindow* window);
  // Waits for the loading, writes what is still pending, closes the store.
  void Close();

 private:
  void Load(std::unique_ptr<SqliteWorkStore> store);
  void FollowChoices(MainWindow* window);
  void Log(const std::vector<std::string>& notesUtf8);

  const std::shared_ptr<App> app_;
  std::unique_ptr<SqliteWorkStore> opened_;  // until the loader takes it
  bool readOnly_ = false;  // opened for reading alone: the lists come back, nothing is written
  StoreWriter writer_;
  std::thread loader_;
  QPointer<MainWindow> window_;
};

}  // namespace vk
