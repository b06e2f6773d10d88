#pragma once
// Replaces the global allocation functions with ones that count, for the
// benchmarks that report heap allocations per step. Include it in exactly
// one file of a benchmark program.
#include <atomic>
#include <cstdlib>
#include <new>

// Heap allocations made through operator new since the program started.
inline std::atomic<long> allocations{0};

// GCC cannot see that the matching new is this malloc-based one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
