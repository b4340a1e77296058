#pragma once
// Keeps the work store following the lists, on a thread of its own, so no
// change ever waits for the disk.
//
// The writer keeps no copy of any list. It only notes which rows changed
// (ranges of positions, or "every row" once rows went away) as the lists
// report their changes, and when it writes it reads those rows from the list
// itself, a batch at a time. Each round of writing is one transaction of the
// store, so the store always holds some whole state of each list; a round
// that saw rows go away while it read (the list's generation moved) is
// thrown away and done again with every row.
//
// Rounds follow changes within kGatherMs, so while anything changes the
// store is at most about a second behind.
//
// A round that fails leaves the store as its last commit left it and the
// lists as they are: it is tried again, whole, a second later (a full disk
// or a lock passes), and the report hears once what the store said. A store
// found damaged while writing is put aside and every list is written anew
// into a new one (WorkStorePort::ReplaceDamaged).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lists/list_model.h"
#include "ports/work_store_port.h"

namespace vk {

class StoreWriter {
 public:
  // Changes are gathered this long before a round is written.
  static constexpr int kGatherMs = 250;
  // Rows read from a list under one hold of its lock.
  static constexpr std::size_t kBatchRows = 4096;

  StoreWriter();
  ~StoreWriter();  // Stop()
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // Follows list from now on (before Start). The list must outlive the writer,
  // or Stop must come first.
  void Follow(SavedList id, ListModel& list);
  // Saves every row of the list in the next round (a list that starts empty
  // while the store held rows, say).
  void SaveWholeList(SavedList id);
  // A window choice to keep (UTF-8); noted also before Start.
  void SetChoice(const std::string& name, const std::string& value);
  // Told (on the writer's thread, before Start) what became of the store:
  // why a round failed, a damaged file put aside, writing again after a
  // failure. One UTF-8 line each; the same failure is told once.
  void SetReport(std::function<void(const std::string& lineUtf8)> report);

  // Starts writing what was noted (and what comes) into store.
  void Start(std::shared_ptr<WorkStorePort> store);
  // Writes what is still pending, then ends the thread; the lists are no
  // longer followed afterwards. Safe to call more than once.
  void Stop();
  // Waits until everything noted so far is written (or failed); for tests and
  // the command line's end.
  void Flush();

  // Rounds that failed to commit so far.
  int FailedRounds() const;

 private:
  struct Followed;
  struct Pending {
    bool whole = false;
    std::uint64_t generation = 0;  // of the newest notice
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [first, end)
  };
  void Note(Followed& list, const ListChange& change);
  void Run();
  bool WriteRound(std::map<SavedList, Pending>& lists, const std::map<std::string, std::string>& choices);
  // After a failed round (not under mutex_): tells why, puts a damaged
  // store aside. True when the store was replaced and every list and choice
  // is to be written again at once.
  bool AfterFailedRound();
  void Report(const std::string& line);
  enum class ListWrite { Written, Stale, Failed };
  ListWrite WriteList(Followed& list, Pending& pending);
  bool PutRows(Followed& list, std::size_t first, std::size_t count);

  std::shared_ptr<WorkStorePort> store_;  // set by Start, before the thread
  std::vector<std::unique_ptr<Followed>> followed_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  // Under mutex_.
  std::map<SavedList, Pending> pending_;
  std::map<std::string, std::string> choices_;
  std::map<std::string, std::string> allChoices_;  // every choice set, for a new store
  bool stopping_ = false;
  bool writing_ = false;
  bool ended_ = false;  // the thread has ended: nothing more is written
  int failedRounds_ = 0;
  // The writer's thread only.
  std::function<void(const std::string&)> report_;
  std::string lastReported_;  // the failure told last; empty once written again
  bool storeGone_ = false;    // a damaged store could not be replaced: nothing more is written
  int replacements_ = 0;
  std::thread thread_;
};

}  // namespace vk
