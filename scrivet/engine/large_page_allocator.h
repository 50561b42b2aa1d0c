#pragma once
// TLargePageAllocator: an allocator for big tables that are read at random. Blocks of 2 MB and more
// are aligned to 2 MB and offered to the kernel for transparent huge pages, which spares most
// address-translation misses; smaller blocks come from malloc. Raises std::bad_alloc when out of
// memory.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace scrivet {

template <typename T>
struct TLargePageAllocator {
  using value_type = T;

  TLargePageAllocator() = default;
  template <typename U>
  TLargePageAllocator(const TLargePageAllocator<U>&) {}

  T* allocate(std::size_t count) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    std::size_t bytes = count * sizeof(T);
    void* block = nullptr;
    if (bytes < kHugePage) {
      block = std::malloc(bytes);
    } else {
      std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      block = std::aligned_alloc(kHugePage, rounded);
      if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
    }
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) { std::free(block); }

  template <typename U>
  bool operator==(const TLargePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace scrivet
