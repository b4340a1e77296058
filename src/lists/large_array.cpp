#include "lists/large_array.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer the blocks come from malloc, which it watches.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VK_WATCHED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VK_WATCHED_HEAP 1
#endif

namespace vk {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks from half a huge page up are rounded up to whole ones (a chunk of
// rows is a few bytes short of one); smaller ones come from malloc.
constexpr std::size_t kLargeBlock = kHugePage / 2;

std::size_t WholeHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(VK_WATCHED_HEAP)

// Mapped by hand rather than taken from malloc: malloc hands a large block
// back out of memory it already holds in small pages, where asking for huge
// pages changes nothing, and its unmapped blocks need not start on a boundary.
void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes < kLargeBlock) {
    if (void* block = std::malloc(bytes)) return block;
    throw std::bad_alloc();
  }
  const std::size_t size = WholeHugePages(bytes);
  void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  // Keep the aligned part; give the slack before and after back.
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  if (const std::size_t after = kHugePage - (aligned - start); after > 0)
    ::munmap(reinterpret_cast<void*>(aligned + size), after);
  // Only advice: where huge pages are off or short the block stays in small pages.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeBlock) std::free(block);
  else ::munmap(block, WholeHugePages(bytes));
}

#else

void* AllocateLargeBlock(std::size_t bytes) {
  void* block = bytes < kLargeBlock ? std::malloc(bytes) : std::aligned_alloc(kHugePage, WholeHugePages(bytes));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeLargeBlock(void* block, std::size_t) noexcept { std::free(block); }

#endif

}  // namespace vk
