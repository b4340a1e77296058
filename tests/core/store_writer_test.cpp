// StoreWriter against a store whose writes fail (a full disk, a file gone
// read-only): the round that failed is counted, what it held is written again
// once the store takes writes, and at the end the writer stops after one last
// try instead of trying for ever.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "app/store_writer.h"
#include "lists/list_layouts.h"

namespace vk {
namespace {

// The plate rows a store holds, in memory: every write is staged and lands
// only at its commit, and the first `failingCommits` commits fail.
class FailingStore : public WorkStorePort {
 public:
  explicit FailingStore(int failingCommits) : failingCommits_(failingCommits) {}

  bool ReadRows(SavedList, std::size_t, const std::function<void(const std::vector<ListRow>&)>&) override {
    return true;
  }
  bool CountRows(SavedList, std::size_t& count) override {
    count = 0;
    return true;
  }
  std::map<std::string, std::string> ReadChoices() override { return {}; }

  bool BeginWrite() override {
    std::lock_guard lock(mutex_);
    staged_ = committed_;
    return true;
  }
  bool PutRow(SavedList list, std::size_t position, const ListRow& row) override {
    std::lock_guard lock(mutex_);
    if (list == SavedList::Plates) staged_[position] = row;
    return true;
  }
  bool RemoveRowsFrom(SavedList list, std::size_t position) override {
    std::lock_guard lock(mutex_);
    if (list == SavedList::Plates) staged_.erase(staged_.lower_bound(position), staged_.end());
    return true;
  }
  bool PutChoice(const std::string&, const std::string&) override { return true; }
  bool CommitWrite() override {
    std::lock_guard lock(mutex_);
    ++commits_;
    if (commits_ <= failingCommits_) return false;
    committed_ = staged_;
    return true;
  }
  void CancelWrite() override {}
  // A failed commit is a full disk: written again later, never put aside.
  StoreFault LastFault() const override { return StoreFault::DiskFull; }
  std::string LastFaultText() const override { return "disk full"; }
  bool ReplaceDamaged(std::string&) override { return false; }

  int Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
  }
  // The plates as committed, in position order.
  std::vector<std::string> Plates() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> plates;
    for (const auto& [position, row] : committed_) plates.push_back(row.texts[kPlateNumberColumn]);
    return plates;
  }

 private:
  mutable std::mutex mutex_;
  const int failingCommits_;
  int commits_ = 0;
  std::map<std::size_t, ListRow> staged_, committed_;
};

ListRow Plate(const std::string& plate) {
  ListRow row;
  row.texts[kPlateNumberColumn] = plate;
  return row;
}

TEST(StoreWriterFailures, AFailedRoundIsCountedAndWrittenAgainOnceTheStoreTakesWrites) {
  ListModel plates(kPlateListLayout);
  auto store = std::make_shared<FailingStore>(1);
  StoreWriter writer;
  writer.Follow(SavedList::Plates, plates);
  writer.Start(store);
  plates.AppendRows({Plate("A1"), Plate("A2"), Plate("A3")});
  writer.Flush();  // comes back at the failed round
  EXPECT_EQ(writer.FailedRounds(), 1);
  EXPECT_TRUE(store->Plates().empty()) << "nothing of a failed round lands";
  // A change meanwhile goes with the retry.
  plates.Append(Plate("A4"));
  writer.Flush();
  EXPECT_EQ(store->Plates(), (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
  EXPECT_EQ(writer.FailedRounds(), 1);
  EXPECT_EQ(store->Commits(), 2) << "one retry, then nothing more to write";
  writer.Stop();
}

TEST(StoreWriterFailures, AtTheEndAFailingStoreIsTriedOnceMoreNotForEver) {
  ListModel plates(kPlateListLayout);
  // Fails far longer than any test waits; should the writer keep trying at
  // its stop, the store gives in at last, so the test ends and says so.
  constexpr int kGivesInAfter = 50;
  auto store = std::make_shared<FailingStore>(kGivesInAfter);
  StoreWriter writer;
  writer.Follow(SavedList::Plates, plates);
  writer.Start(store);
  plates.AppendRows({Plate("B1"), Plate("B2")});
  writer.Flush();
  ASSERT_EQ(writer.FailedRounds(), 1);
  plates.Append(Plate("B3"));
  const int before = store->Commits();
  writer.Stop();
  EXPECT_LE(store->Commits() - before, 1) << "the stop writes what is pending once";
  EXPECT_LT(store->Commits(), kGivesInAfter);
  EXPECT_GE(writer.FailedRounds(), 2);
  EXPECT_TRUE(store->Plates().empty());
}

}  // namespace
}  // namespace vk
