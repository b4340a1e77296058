#pragma once
// Snapshots handed over by a document request, waiting to be turned into
// documents: the request answers with a number, the conversion takes the
// snapshot of that number. Each snapshot is taken once; only the latest few
// are kept, so answers nobody converts do not pile up.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace vk {

class SnapshotAnswers {
 public:
  std::intptr_t Offer(std::string json) {
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= kKept) waiting_.pop_front();
    waiting_.emplace_back(++last_, std::move(json));
    return last_;
  }

  bool Take(std::intptr_t answer, std::string& json) {
    std::lock_guard lock(mutex_);
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->first != answer) continue;
      json = std::move(it->second);
      waiting_.erase(it);
      return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kKept = 8;
  std::mutex mutex_;
  std::deque<std::pair<std::intptr_t, std::string>> waiting_;
  std::intptr_t last_ = 0;
};

}  // namespace vk
