#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DENDRELL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENDRELL_POOL_ASAN 1
#endif
#endif
#ifdef DENDRELL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Fixed-size slots carved in order from large chunks, for the objects a
// brain's step walks (biobits, channels, synapses). Made one after another
// as a creature is built, they lie side by side in the order the step
// reaches them instead of among the strings and script objects made
// meanwhile, so the step reads dense memory that the hardware can fetch
// ahead. A freed slot is reused by the next object of its kind; chunks are
// kept for the program's life. The game steps brains on one thread only.
// Free slots are poisoned under AddressSanitizer, so a use after free is
// still caught.
class SlotPool {
 public:
  // Slots of `size` bytes (a multiple of `align`, at most 4096) aligned to
  // `align`, `perChunk` to a chunk.
  SlotPool(size_t size, size_t align, size_t perChunk)
      : size_(RoundUp(size < sizeof(void*) ? sizeof(void*) : size, align)), align_(align), perChunk_(perChunk) {}
  // Frees every chunk, and with them any slot still handed out.
  ~SlotPool() {
    for (char* chunk : chunks_) {
#ifdef DENDRELL_POOL_ASAN
      ASAN_UNPOISON_MEMORY_REGION(chunk, size_ * perChunk_);
#endif
      ::operator delete(chunk, std::align_val_t(align_));
    }
  }
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  size_t SlotSize() const { return size_; }

  void* Allocate() {
    if (free_) {
      void* slot = free_;
      Unpoison(slot);
      free_ = *static_cast<void**>(slot);
      --freeCount_;
      return slot;
    }
    if (next_ == end_) NewChunk();
    void* slot = next_;
    next_ += size_;
    Unpoison(slot);
    return slot;
  }

  void Free(void* slot) {
    if (!slot) return;
    *static_cast<void**>(slot) = free_;
    free_ = slot;
    ++freeCount_;
    Poison(slot);
  }

  // Slots handed out and not freed.
  size_t InUse() const { return chunks_.size() * perChunk_ - static_cast<size_t>(end_ - next_) / size_ - freeCount_; }

 private:
  static size_t RoundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
  void NewChunk() {
    const size_t bytes = size_ * perChunk_;
    auto* chunk = static_cast<char*>(::operator new(bytes, std::align_val_t(align_)));
    chunks_.push_back(chunk);
    next_ = chunk;
    end_ = chunk + bytes;
#ifdef DENDRELL_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(chunk, bytes);
#endif
  }
  void Poison([[maybe_unused]] void* slot) const {
#ifdef DENDRELL_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(slot, size_);
#endif
  }
  void Unpoison([[maybe_unused]] void* slot) const {
#ifdef DENDRELL_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(slot, size_);
#endif
  }

  size_t size_;
  size_t align_;
  size_t perChunk_;
  void* free_ = nullptr;  // the last freed slot, which holds the one freed before it
  size_t freeCount_ = 0;
  char* next_ = nullptr;  // the next slot never handed out in the newest chunk
  char* end_ = nullptr;
  std::vector<char*> chunks_;
};

// The pool of one kind of object, made at first use and never freed: an
// object freed as the program ends still finds it.
template <class T>
SlotPool& PoolOf() {
  static SlotPool* pool = new SlotPool(sizeof(T), alignof(T), 65536 / sizeof(T));
  return *pool;
}

// An allocator that takes single objects of T from T's pool (and arrays
// from the heap), for std::allocate_shared: the shared block, with its
// counts, then lies in the pool too.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT: converting, as allocators are

  T* allocate(size_t n) {
    if (n == 1) return static_cast<T*>(PoolOf<T>().Allocate());
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
  }
  void deallocate(T* p, size_t n) {
    if (n == 1) {
      PoolOf<T>().Free(p);
    } else {
      ::operator delete(p, std::align_val_t(alignof(T)));
    }
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};
