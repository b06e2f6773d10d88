#pragma once
#include <cstddef>

#include "script/memory/VMMemory.h"

// The collector of the interpreter's objects (its state is vmMemory.heap).
class VMHeap {
 public:
  // Frees every cycle that nothing outside the script objects reaches.
  static void Collect();
  // Collects when enough objects were made since the last collection.
  static void MaybeCollect() {
    if (vmMemory.heap.madeSinceCollect > vmMemory.heap.collectThreshold) Collect();
  }
  // Number of live GcObjects (listed or not).
  static size_t LiveCount() { return vmMemory.heap.all; }

 private:
  friend struct GcEntry;
  static void Grow();
};
