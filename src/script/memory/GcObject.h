#pragma once
#include <cstddef>
#include <cstdint>

#include "script/memory/VMHeap.h"
#include "script/memory/VMMemory.h"
#include "script/memory/VMRef.h"

class VMValue;

// Visits the script references an object holds (see GcObject::Trace).
class GcVisitor {
 public:
  virtual ~GcVisitor() = default;
  virtual void Visit(VMRefCounted* child) = 0;
  virtual void Visit(VMValue* cell) = 0;
  // References an object passed over without a visit, being to cells
  // outside the collector's table (nothing to a collection, but counted
  // in its work).
  size_t passedOver = 0;
};

// An object that can hold references to other script objects and so take
// part in a cycle (scopes, arrays; cells are GcCells, below). Counting frees
// what is dropped; the cycle collector (VMHeap::Collect) frees unreachable
// cycles. The rules are with VMMemory. It is listed in the collector's
// table from the start.
class GcObject : public VMRefCounted {
 public:
  GcObject();
  ~GcObject() override;
  GcObject* AsGcObject() override { return this; }

  // Visits every VMRefCounted this object holds a counted reference to.
  virtual void Trace(GcVisitor& visitor) = 0;
  // Drops every reference this object holds (breaks a dead cycle).
  virtual void ClearRefs() = 0;

 protected:
  // For an object kept made for reuse after its last release: it leaves the
  // live count and joins it again when reused. It stays in the collector's
  // table, held once by whatever keeps it (a root with nothing to trace),
  // so reuse costs no table work.
  void Retire();
  void Revive();

 private:
  friend class VMHeap;
  friend struct GcAccess;
  friend struct GcEntry;
  static constexpr uint32_t kUnlisted = ~uint32_t{0};
  void ListNow();
  void Unlist();
  // Place in the collector's table of live objects; fills the counted
  // base's padding.
  uint32_t gcIndex_;
};

// The counting and collector bookkeeping of a cell (VMValue). Cells are the
// most numerous script objects, so they carry no virtual table: the
// collector's table marks them (GcEntry) and dispatches on that mark, and
// a cell's last release is done by the heap (VMHeap.cpp). Otherwise the
// rules are a GcObject's, but a cell starts out of the collector's table:
// holding no traced references (a number), nothing of it can be in a
// cycle. It joins the table when List() is called, before it first takes
// one.
class GcCell {
 public:
  GcCell(const GcCell&) = delete;
  GcCell& operator=(const GcCell&) = delete;
  void AddRef() { ++refs_; }
  int32_t RefCount() const { return refs_; }
  // False while the cell is left out of collection.
  bool IsListed() const { return gcIndex_ != kUnlisted; }

 protected:
  GcCell() {
    ++vmMemory.heap.all;
    ++vmMemory.heap.madeSinceCollect;
  }
  ~GcCell();
  void List() {
    if (gcIndex_ == kUnlisted) ListNow();
  }
  // Frees the cell, or queues it when destructions nest deep.
  void ReleaseLast();
  int32_t refs_ = 0;

 private:
  friend struct GcAccess;
  friend struct GcEntry;
  static constexpr uint32_t kUnlisted = ~uint32_t{0};
  void ListNow();
  uint32_t gcIndex_ = kUnlisted;
};

// An entry of the collector's table: a GcObject's address, or a cell's
// with the low bit set (cells and objects are at least 8-byte aligned).
struct GcEntry {
  static constexpr uintptr_t kCell = 1;
  static uintptr_t Of(GcObject* o) { return reinterpret_cast<uintptr_t>(o); }
  static uintptr_t Of(GcCell* c) { return reinterpret_cast<uintptr_t>(c) | kCell; }
  static bool IsCell(uintptr_t e) { return (e & kCell) != 0; }
  static GcObject* Object(uintptr_t e) { return reinterpret_cast<GcObject*>(e); }
  static GcCell* Cell(uintptr_t e) { return reinterpret_cast<GcCell*>(e & ~kCell); }
  static void SetIndex(uintptr_t e, uint32_t index) {
    if (IsCell(e))
      Cell(e)->gcIndex_ = index;
    else
      Object(e)->gcIndex_ = index;
  }
  // Takes the entry at `index` out of the table: the last entry takes its place.
  static void Remove(uint32_t index) {
    VMMemory::Heap& heap = vmMemory.heap;
    const uintptr_t last = heap.live[--heap.listed];
    heap.live[index] = last;
    SetIndex(last, index);
  }
  // Appends an entry and gives its index.
  static uint32_t Add(uintptr_t e) {
    VMMemory::Heap& heap = vmMemory.heap;
    if (heap.listed == heap.capacity) VMHeap::Grow();
    heap.live[heap.listed] = e;
    return static_cast<uint32_t>(heap.listed++);
  }
};

inline GcObject::GcObject() : gcIndex_(kUnlisted) {
  ++vmMemory.heap.all;
  ++vmMemory.heap.madeSinceCollect;
  ListNow();
}

inline void GcObject::ListNow() { gcIndex_ = GcEntry::Add(GcEntry::Of(this)); }

inline void GcObject::Unlist() { GcEntry::Remove(gcIndex_); }

inline void GcCell::ListNow() { gcIndex_ = GcEntry::Add(GcEntry::Of(this)); }

inline void GcCell::ReleaseLast() { VMRefCounted::ReleaseEntry(GcEntry::Of(this)); }

inline GcCell::~GcCell() {
  --vmMemory.heap.all;
  if (gcIndex_ != kUnlisted) GcEntry::Remove(gcIndex_);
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
