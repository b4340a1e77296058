#pragma once
// A value that one thread may replace while others read it: every read is a
// copy taken under the lock, so a reader never sees half a change. Values that
// are large or read often are held as std::shared_ptr<const T>: the copy is
// then a snapshot that stays whole for as long as the reader keeps it.

#include <mutex>
#include <utility>

namespace vk {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void Set(T value) {
    {
      std::lock_guard lock(mutex_);
      std::swap(value_, value);
    }
    // The old value goes here, outside the lock: its destruction may be long.
  }

  // Reads, changes and stores the value as one step; change must not use this object.
  template <class Change>
  void Update(Change&& change) {
    std::lock_guard lock(mutex_);
    change(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace vk
