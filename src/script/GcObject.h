#pragma once
#include <cstddef>
#include <cstdint>

#include "script/VMRef.h"

// Sanitizer builds bypass the pools (see VMPool).
#if defined(__SANITIZE_ADDRESS__)
#define DENDRELL_NO_POOLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENDRELL_NO_POOLS 1
#endif
#endif

// Visits the script references an object holds (see GcObject::Trace).
class GcVisitor {
 public:
  virtual ~GcVisitor() = default;
  virtual void Visit(VMRefCounted* child) = 0;
};

// An object that can hold references to other script objects and so take
// part in a cycle (cells, scopes, arrays). Counting frees what is dropped;
// the cycle collector (VMHeap::Collect) frees unreachable cycles.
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

// The collector of the interpreter's objects: a list of every live GcObject
// and the cycle collection over them. Holders outside the script objects
// (C++ locals, bindings) are found from the counts, so nothing registers as
// a root.
class VMHeap {
 public:
  // Frees every cycle that nothing outside the script objects reaches.
  static void Collect();
  // Collects when enough objects were made since the last collection.
  static void MaybeCollect() {
    if (madeSinceCollect_ > collectThreshold_) Collect();
  }
  // Number of live GcObjects (listed or not).
  static size_t LiveCount() { return allCount_; }

 private:
  friend class GcObject;
  static void Grow();
  // Every live GcObject at its gcIndex_. A plain array with constant
  // initialisation: objects may come and go during static set-up and teardown.
  static GcObject** live_;
  static size_t liveCount_;
  static size_t allCount_;
  static size_t liveCapacity_;
  static size_t madeSinceCollect_;
  static size_t collectThreshold_;
};

inline GcObject::GcObject(Unlisted) : gcIndex_(kUnlisted) {
  ++VMHeap::allCount_;
  ++VMHeap::madeSinceCollect_;
}

inline GcObject::GcObject() : gcIndex_(kUnlisted) {
  ++VMHeap::allCount_;
  ++VMHeap::madeSinceCollect_;
  ListNow();
}

inline void GcObject::ListNow() {
  if (VMHeap::liveCount_ == VMHeap::liveCapacity_) VMHeap::Grow();
  gcIndex_ = static_cast<uint32_t>(VMHeap::liveCount_);
  VMHeap::live_[VMHeap::liveCount_++] = this;
}

inline void GcObject::Unlist() {
  // The last entry takes this one's place.
  GcObject* last = VMHeap::live_[--VMHeap::liveCount_];
  VMHeap::live_[gcIndex_] = last;
  last->gcIndex_ = gcIndex_;
}

inline void GcObject::Retire() {
  --VMHeap::allCount_;
  refs_ = 1;
}

inline void GcObject::Revive() {
  ++VMHeap::allCount_;
  ++VMHeap::madeSinceCollect_;
}

inline GcObject::~GcObject() {
  --VMHeap::allCount_;
  if (gcIndex_ != kUnlisted) Unlist();
}

// A free list for one pooled kind (cells, scopes, arrays): memory is taken
// from the allocator in blocks and the memory of freed objects is kept for
// the next ones, so script work rarely goes to the allocator. Blocks grow
// as a run needs more, are handed out front to back (pages are touched only
// when used) and are kept for the whole run. Sanitizer builds bypass the
// pool to keep use-after-free and leak detection.
class VMPool {
 public:
  explicit constexpr VMPool(size_t size) : size_(size) {}
  void* Take() {
    if (free_) {
      Node* n = free_;
      free_ = n->next;
      return n;
    }
    if (next_ != end_) {
      char* p = next_;
      next_ += size_;
      return p;
    }
    return TakeSlow();
  }
  void Give(void* memory) {
#ifndef DENDRELL_NO_POOLS
    Node* n = static_cast<Node*>(memory);
    n->next = free_;
    free_ = n;
#else
    ::operator delete(memory);
#endif
  }

 private:
  struct Node {
    Node* next;
  };
  void* TakeSlow();
  size_t size_;
  Node* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t blockBytes_ = 0;
};
