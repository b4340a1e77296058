#include "app/store_writer.h"

#include <chrono>

#include "app/store_texts.h"

namespace vk {

namespace {

// More scattered ranges than this are written as one span from the first to
// the last: a few rows too many cost less than a long list of ranges.
constexpr std::size_t kMostRanges = 1024;
// After a failed round the next try waits this long (a full disk stays full
// for a while).
constexpr std::chrono::milliseconds kRetryAfterFailure{1000};
// A store found damaged again and again (a disk that corrupts what it is
// given) is put aside this often at most; then nothing more is written.
constexpr int kMostReplacements = 3;

void AddRange(std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::size_t first, std::size_t end) {
  // Rows change mostly near the last change (a check goes down the list), so
  // only the newest range is looked at for merging.
  if (!ranges.empty() && first <= ranges.back().second && end >= ranges.back().first) {
    ranges.back().first = std::min(ranges.back().first, first);
    ranges.back().second = std::max(ranges.back().second, end);
    return;
  }
  ranges.emplace_back(first, end);
  if (ranges.size() <= kMostRanges) return;
  std::size_t low = first, high = end;
  for (const auto& [a, b] : ranges) {
    low = std::min(low, a);
    high = std::max(high, b);
  }
  ranges.assign(1, {low, high});
}

}  // namespace

struct StoreWriter::Followed : ListObserver {
  Followed(StoreWriter& writer, SavedList id, ListModel& list) : writer(writer), id(id), list(list) {}
  void ListChanged(const ListChange& change) override { writer.Note(*this, change); }

  StoreWriter& writer;
  const SavedList id;
  ListModel& list;
  bool observing = true;
};

StoreWriter::StoreWriter() = default;

StoreWriter::~StoreWriter() { Stop(); }

void StoreWriter::Follow(SavedList id, ListModel& list) {
  followed_.push_back(std::make_unique<Followed>(*this, id, list));
  list.AddObserver(followed_.back().get());
}

void StoreWriter::SaveWholeList(SavedList id) {
  std::lock_guard lock(mutex_);
  Pending& pending = pending_[id];
  pending.whole = true;
  pending.ranges.clear();
  wake_.notify_one();
}

void StoreWriter::SetChoice(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  choices_[name] = value;
  allChoices_[name] = value;
  wake_.notify_one();
}

void StoreWriter::SetReport(std::function<void(const std::string& lineUtf8)> report) { report_ = std::move(report); }

void StoreWriter::Report(const std::string& line) {
  if (report_ && !line.empty()) report_(line);
}

// Called with the list's lock held: only notes, never reads the list.
void StoreWriter::Note(Followed& list, const ListChange& change) {
  std::lock_guard lock(mutex_);
  Pending& pending = pending_[list.id];
  pending.generation = change.generation;
  if (change.kind == ListChange::Kind::Removed) {
    pending.whole = true;
    pending.ranges.clear();
  } else if (!pending.whole && change.count > 0) {
    AddRange(pending.ranges, change.first, change.first + change.count);
  }
  wake_.notify_one();
}

void StoreWriter::Start(std::shared_ptr<WorkStorePort> store) {
  if (thread_.joinable() || !store) return;
  store_ = std::move(store);
  thread_ = std::thread([this] { Run(); });
}

void StoreWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  for (auto& list : followed_) {
    if (!list->observing) continue;
    list->list.RemoveObserver(list.get());
    list->observing = false;
  }
}

void StoreWriter::Flush() {
  std::unique_lock lock(mutex_);
  const int failedBefore = failedRounds_;
  written_.wait(lock, [&] {
    return (pending_.empty() && choices_.empty() && !writing_) || failedRounds_ != failedBefore ||
           !thread_.joinable() || ended_;
  });
}

int StoreWriter::FailedRounds() const {
  std::lock_guard lock(mutex_);
  return failedRounds_;
}

void StoreWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !pending_.empty() || !choices_.empty(); });
    if (!stopping_) wake_.wait_for(lock, std::chrono::milliseconds(kGatherMs), [&] { return stopping_; });
    std::map<SavedList, Pending> lists = std::move(pending_);
    std::map<std::string, std::string> choices = std::move(choices_);
    pending_.clear();
    choices_.clear();
    const bool stopping = stopping_;
    if (lists.empty() && choices.empty()) {
      if (stopping) break;
      continue;
    }
    writing_ = true;
    lock.unlock();
    const bool written = !storeGone_ && WriteRound(lists, choices);
    const bool replaced = !written && !storeGone_ && AfterFailedRound();
    if (written && !lastReported_.empty()) {
      lastReported_.clear();
      Report(WrittenAgainText());
    }
    lock.lock();
    writing_ = false;
    // What did not land goes back, behind anything noted meanwhile.
    for (auto& [id, pending] : lists) {
      if (written && !pending.whole) continue;  // still whole: rows went away while it was read
      Pending& again = pending_[id];
      again.whole = true;
      again.ranges.clear();
    }
    if (!written) {
      ++failedRounds_;
      choices.merge(choices_);  // newer values win
      choices_ = std::move(choices);
      if (replaced) {
        // A new, empty store: everything it is to hold goes in again.
        for (auto& followed : followed_) {
          Pending& again = pending_[followed->id];
          again.whole = true;
          again.ranges.clear();
        }
        choices_ = allChoices_;
      }
    }
    written_.notify_all();
    if (!written && !replaced) {
      if (stopping || storeGone_) break;  // no endless retries on a failing disk at the end
      wake_.wait_for(lock, kRetryAfterFailure, [&] { return stopping_; });
    }
  }
  ended_ = true;  // under mutex_: the lock is held here
  written_.notify_all();
}

bool StoreWriter::AfterFailedRound() {
  if (store_->LastFault() != StoreFault::Damaged) {
    const std::string text = store_->LastFaultText() + RetryText();
    if (text != lastReported_) Report(text);
    lastReported_ = text;
    return false;
  }
  std::string note;
  const bool replaced = ++replacements_ <= kMostReplacements && store_->ReplaceDamaged(note);
  Report(note);
  lastReported_.clear();
  storeGone_ = !replaced;
  return replaced;
}

// One transaction. False when the store failed. A list whose rows went away
// while it was read is left marked whole in lists, and the round is taken
// back, to be done again at once; every other list is marked done.
bool StoreWriter::WriteRound(std::map<SavedList, Pending>& lists, const std::map<std::string, std::string>& choices) {
  if (!store_->BeginWrite()) return false;
  bool stale = false;
  for (auto& [id, pending] : lists) {
    for (auto& followed : followed_) {
      if (followed->id != id) continue;
      const ListWrite outcome = WriteList(*followed, pending);
      if (outcome == ListWrite::Failed) {
        store_->CancelWrite();
        return false;
      }
      stale = stale || outcome == ListWrite::Stale;
    }
  }
  if (stale) {
    store_->CancelWrite();
    return true;
  }
  for (auto& [id, pending] : lists) pending.whole = false;
  for (const auto& [name, value] : choices)
    if (!store_->PutChoice(name, value)) {
      store_->CancelWrite();
      return false;
    }
  if (store_->CommitWrite()) return true;
  store_->CancelWrite();
  return false;
}

StoreWriter::ListWrite StoreWriter::WriteList(Followed& followed, Pending& pending) {
  ListModel& list = followed.list;
  const std::uint64_t generation = list.Shape().generation;
  // Positions noted before rows went away name other rows now.
  if (pending.generation != generation) pending.whole = true;
  if (pending.whole) {
    const std::size_t count = list.RowCount();
    if (!PutRows(followed, 0, count) || !store_->RemoveRowsFrom(followed.id, count)) return ListWrite::Failed;
  } else {
    for (const auto& [first, end] : pending.ranges)
      if (!PutRows(followed, first, end - first)) return ListWrite::Failed;
  }
  if (list.Shape().generation == generation) return ListWrite::Written;
  pending.whole = true;
  return ListWrite::Stale;
}

// The rows at [first, first + count) as they are now, a batch at a time;
// rows appended meanwhile past the end are written too.
bool StoreWriter::PutRows(Followed& followed, std::size_t first, std::size_t count) {
  ListModel& list = followed.list;
  const int numberColumn = list.Layout().numberColumn;
  RowId after = first == 0 ? kNoRow : list.IdAt(first - 1);
  if (first > 0 && after == kNoRow) return true;  // past the end: nothing there
  std::vector<ListRow> batch;
  std::size_t position = first;
  for (std::size_t left = count; left > 0;) {
    batch.clear();
    after = list.VisitRowsAfter(after, std::min(left, kBatchRows), [&](const ListRow& row) { batch.push_back(row); });
    if (batch.empty()) break;
    left -= std::min(left, batch.size());
    for (ListRow& row : batch) {
      if (numberColumn >= 0) row.texts[numberColumn].clear();  // made from the position at reading
      if (!store_->PutRow(followed.id, position++, row)) return false;
    }
  }
  return true;
}

}  // namespace vk
