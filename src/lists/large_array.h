#pragma once
// A fixed number of objects in one block of memory, for the tables a list
// fills a million rows at a time (its rows, the set of texts seen while
// removing repeats). A block of 1 MiB or more is whole 2 MiB pages, starts on
// a 2 MiB boundary and asks the system for huge pages: filling tens of megabytes of fresh memory
// otherwise costs one page fault per 4 KiB, which is most of what filling a
// million rows costs on a virtual machine.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace vk {

// Throws std::bad_alloc when memory runs out. A block goes back with the size it was asked with.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

template <class T>
class LargeArray {
 public:
  LargeArray() noexcept = default;
  // count objects, default-initialised (a char is left as it is: the caller writes before it reads).
  explicit LargeArray(std::size_t count) : count_(count) {
    if (count == 0) return;
    data_ = static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
    try {
      std::uninitialized_default_construct_n(data_, count);
    } catch (...) {
      FreeLargeBlock(data_, count * sizeof(T));
      throw;
    }
  }
  LargeArray(LargeArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  LargeArray& operator=(LargeArray&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
    }
    return *this;
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;
  ~LargeArray() { Release(); }

  std::size_t Size() const noexcept { return count_; }
  T* Data() noexcept { return data_; }
  const T* Data() const noexcept { return data_; }
  T& operator[](std::size_t index) noexcept { return data_[index]; }
  const T& operator[](std::size_t index) const noexcept { return data_[index]; }

 private:
  void Release() noexcept {
    if (data_ == nullptr) return;
    std::destroy_n(data_, count_);
    FreeLargeBlock(data_, count_ * sizeof(T));
    data_ = nullptr;
    count_ = 0;
  }

  T* data_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace vk
