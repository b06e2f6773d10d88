#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define DENDRELL_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENDRELL_POOL_POISON 1
#endif
#endif
#ifdef DENDRELL_POOL_POISON
#include <sanitizer/asan_interface.h>
#define DENDRELL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define DENDRELL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define DENDRELL_POISON(p, n) ((void)(p), (void)(n))
#define DENDRELL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// A free list for one pooled kind (cells, scopes, arrays): memory is taken
// from the allocator in blocks and the memory of freed objects is kept for
// the next ones, so script work rarely goes to the allocator. Blocks grow
// as a run needs more, are handed out front to back (pages are touched only
// when used) and are kept for the whole run.
//
// Sanitizer builds run this same path: memory that is not handed out (a
// block's untouched tail, a freed object) is poisoned, so a use after free
// or a stray write into a pool is reported as it would be with the
// allocator. A freed object's first word (the free-list link) is poisoned
// too: it is unpoisoned only while the pool itself reads or writes it.
class VMPool {
 public:
  explicit constexpr VMPool(size_t size) : size_(size) {}
  void* Take() {
    if (free_) {
      Node* n = free_;
      DENDRELL_UNPOISON(n, size_);
      free_ = n->next;
      return n;
    }
    if (next_ != end_) {
      char* p = next_;
      next_ += size_;
      DENDRELL_UNPOISON(p, size_);
      return p;
    }
    return TakeSlow();
  }
  void Give(void* memory) {
    Node* n = static_cast<Node*>(memory);
    n->next = free_;
    free_ = n;
    DENDRELL_POISON(n, size_);
  }

 private:
  struct Node {
    Node* next;
  };
  // Each block begins with a link to the block before it: every block stays
  // reachable from the pool, so a leak checker sees them as kept, not lost.
  struct alignas(16) BlockHeader {
    BlockHeader* previous;
  };
  void* TakeSlow();
  size_t size_;
  BlockHeader* blocks_ = nullptr;
  Node* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t blockBytes_ = 0;
};
