#include "platform/HeapPages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define DENDRELL_HEAP_PAGES 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#undef DENDRELL_HEAP_PAGES
#endif
#endif

void UseLargePagesForTheHeap() {
#ifdef DENDRELL_HEAP_PAGES
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  // The heap is reserved this far ahead of its use and the reserve is
  // advised at once: a game in a level uses about 30 MiB of it. Growth
  // past the first reserve is on small pages.
  constexpr size_t kReserve = size_t{64} << 20;
  // Blocks up to 32 MiB (the brain's pools, Box2D's blocks, pictures being
  // decoded) come from the heap rather than each from a mapping of its own,
  // so they share its large pages. glibc's own threshold would climb as far
  // after the first such block is freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  // One block grows the heap by the reserve; freed, the reserve stays.
  void* block = std::malloc(size_t{16} << 20);
  if (block == nullptr) return;
  // Where the heap hands out its next blocks.
  const auto start = reinterpret_cast<uintptr_t>(block);
  std::free(block);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t low = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t high = after & ~(kLargePage - 1);
  // A kernel without the feature says no; the heap stays as it was.
  if (high > low) madvise(reinterpret_cast<void*>(low), high - low, MADV_HUGEPAGE);
#endif
}
