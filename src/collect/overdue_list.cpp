/*
 * Keeps the overdue entries together with a sorted index of their suffixes, so that a substring
 * question becomes one prefix lookup. Changes take the lock exclusively, while lookups and copies
 * share it.
 */
#include "collect/overdue_list.h"

#include <mutex>

#include "text/text_routines.h"

namespace vk {

namespace {

// A byte of 0x81 or above starts a two-byte character (as in FindText).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  // A lead byte at the very end counts as one byte, so the step never passes the end of the text.
  return static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

void OverdueList::Clear() {
  std::unique_lock lock(mutex_);
  // The index goes first, because its views point into the entries.
  suffixes_.clear();
  entries_.clear();
}

void OverdueList::Append(const std::vector<std::string>& entries) {
  std::unique_lock lock(mutex_);
  for (const std::string& entry : entries) {
    // The view must be of the deque's copy; the caller's string may be gone by the next lookup.
    // "AB1" is indexed as "AB1", "B1" and "1".
    const std::string_view text = entries_.emplace_back(entry);
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at)) suffixes_.insert(text.substr(at));
  }
}

bool OverdueList::IsOverdue(std::string_view plate) const {
  std::shared_lock lock(mutex_);
  // Suffixes that begin with plate sort together, starting at the first one not less than plate,
  // so checking that one is enough.
  auto it = suffixes_.lower_bound(plate);
  return it != suffixes_.end() && it->starts_with(plate);
}

std::vector<std::string> OverdueList::Entries() const {
  std::shared_lock lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::size_t OverdueList::Size() const {
  std::shared_lock lock(mutex_);
  return entries_.size();
}

bool ContainsOverduePlate(const std::vector<std::string>& entries, std::string_view plate) {
  for (const std::string& entry : entries)
    if (FindText(entry, plate) > 0) return true;
  return false;
}

}  // namespace vk
