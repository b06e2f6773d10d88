#pragma once
#include <cstddef>
#include <cstdint>

#include "script/VMHeap.h"
#include "script/VMMemory.h"
#include "script/VMRef.h"

// Visits the script references an object holds (see GcObject::Trace).
class GcVisitor {
 public:
  virtual ~GcVisitor() = default;
  virtual void Visit(VMRefCounted* child) = 0;
  // References an object passed over without a visit, being to cells
  // outside the collector's table (nothing to a collection, but counted
  // in its work).
  size_t passedOver = 0;
};

// An object that can hold references to other script objects and so take
// part in a cycle (cells, scopes, arrays). Counting frees what is dropped;
// the cycle collector (VMHeap::Collect) frees unreachable cycles. The rules
// are with VMMemory.
class GcObject : public VMRefCounted {
 public:
  GcObject();
  ~GcObject() override;
  GcObject* AsGcObject() override { return this; }
  // False while the object is left out of collection (see Unlisted).
  bool IsListed() const { return gcIndex_ != kUnlisted; }

  // Visits every VMRefCounted this object holds a counted reference to.
  virtual void Trace(GcVisitor& visitor) = 0;
  // Drops every reference this object holds (breaks a dead cycle).
  virtual void ClearRefs() = 0;

 protected:
  // For objects that start out holding no traced references (a number
  // cell): they join the collector's table only when List() is called,
  // before they first take one. Until then nothing of theirs can be in a
  // cycle, and the collector does not look at them.
  struct Unlisted {};
  explicit GcObject(Unlisted);
  void List() {
    if (gcIndex_ == kUnlisted) ListNow();
  }
  // For an object kept made for reuse after its last release: it leaves the
  // live count and joins it again when reused. It stays in the collector's
  // table, held once by whatever keeps it (a root with nothing to trace),
  // so reuse costs no table work.
  void Retire();
  void Revive();

 private:
  friend class VMHeap;
  friend struct GcAccess;
  static constexpr uint32_t kUnlisted = ~uint32_t{0};
  void ListNow();
  void Unlist();
  // Place in the collector's table of live objects; fills the counted
  // base's padding, so a cell carries no list links of its own.
  uint32_t gcIndex_;
};

inline GcObject::GcObject(Unlisted) : gcIndex_(kUnlisted) {
  ++vmMemory.heap.all;
  ++vmMemory.heap.madeSinceCollect;
}

inline GcObject::GcObject() : gcIndex_(kUnlisted) {
  ++vmMemory.heap.all;
  ++vmMemory.heap.madeSinceCollect;
  ListNow();
}

inline void GcObject::ListNow() {
  VMMemory::Heap& heap = vmMemory.heap;
  if (heap.listed == heap.capacity) VMHeap::Grow();
  gcIndex_ = static_cast<uint32_t>(heap.listed);
  heap.live[heap.listed++] = this;
}

inline void GcObject::Unlist() {
  // The last entry takes this one's place.
  VMMemory::Heap& heap = vmMemory.heap;
  GcObject* last = heap.live[--heap.listed];
  heap.live[gcIndex_] = last;
  last->gcIndex_ = gcIndex_;
}

inline void GcObject::Retire() {
  --vmMemory.heap.all;
  refs_ = 1;
}

inline void GcObject::Revive() {
  ++vmMemory.heap.all;
  ++vmMemory.heap.madeSinceCollect;
}

inline GcObject::~GcObject() {
  --vmMemory.heap.all;
  if (gcIndex_ != kUnlisted) Unlist();
}
