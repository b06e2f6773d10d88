#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The bodies met so far in one walk, for walks too long to search a list:
// open addressing over a power-of-two table that Reset empties, at most half
// full. The table only grows, so a walk no longer than the longest before
// allocates nothing.
class BodySet {
 public:
  // Empties the set for a walk that inserts at most `expected` bodies.
  void Reset(size_t expected) {
    size_t size = 64;
    while (size < expected * 2) size *= 2;
    if (slots_.size() < size) {
      slots_.assign(size, nullptr);
    } else {
      std::fill(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(size), nullptr);
    }
    mask_ = size - 1;
  }
  // Adds the body; false when it was already in.
  bool Insert(const b2Body* body) {
    for (size_t at = Slot(body);; at = (at + 1) & mask_) {
      if (slots_[at] == body) return false;
      if (slots_[at] == nullptr) {
        slots_[at] = body;
        return true;
      }
    }
  }

 private:
  size_t Slot(const b2Body* body) const {
    // Fibonacci hashing: the high bits of the product mix every bit of the address.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(body)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & mask_;
  }
  std::vector<const b2Body*> slots_;
  size_t mask_ = 0;
};
