#pragma once
// overdueList: the plates whose earlier reservation has lapsed, for one office
// and plate kind, in collection order. One per program. The overdue
// collection empties and fills it while check workers ask IsOverdue for every
// plate, so it keeps its own lock, held only for the moment of one change or
// one lookup (never across a request).
//
// The lookup answers the substring rule (the plate occurs in an entry, bytes
// compared exactly, only at character starts) from an index of every entry's
// suffixes at character starts: a plate occurs in an entry exactly when it
// begins one of them. So an exact plate, a plate without its province
// character and any other part of an entry are found in O(log n), and a plate
// that is in no entry (the common answer) is known as fast.

#include <cstddef>
#include <deque>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class OverdueList {
 public:
  OverdueList() = default;
  OverdueList(const OverdueList&) = delete;
  OverdueList& operator=(const OverdueList&) = delete;

  void Clear();
  // Appends GBK entries in order (empty entries too; they match nothing).
  void Append(const std::vector<std::string>& entries);

  // IsOverdue: true when an entry contains plate (the empty plate: when any
  // entry is not empty).
  bool IsOverdue(std::string_view plate) const;

  std::vector<std::string> Entries() const;  // a copy, in order
  std::size_t Size() const;

 private:
  mutable std::shared_mutex mutex_;
  // A deque never moves its elements, so the index may point into them.
  std::deque<std::string> entries_;
  std::set<std::string_view, std::less<>> suffixes_;
};

// The substring rule without an index, entry by entry (for tests and the bench).
bool ContainsOverduePlate(const std::vector<std::string>& entries, std::string_view plate);

}  // namespace vk
