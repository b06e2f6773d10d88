#include "script/GcObject.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// Objects whose last holder let go while destructions were already nested
// kMaxDepth deep, waiting their turn: releasing a long chain never recurses
// deeper than that, while the usual short cascades (an array letting go of
// its number cells) are freed directly. Made on first use and kept:
// releases happen during static teardown too.
std::vector<VMRefCounted*>* pending = nullptr;
int depth = 0;
constexpr int kMaxDepth = 8;
}  // namespace

void VMRefCounted::ReleaseLast(VMRefCounted* object) {
  if (depth >= kMaxDepth) {
    if (!pending) pending = new std::vector<VMRefCounted*>();
    pending->push_back(object);
    return;
  }
  ++depth;
  object->Destroy();
  if (depth == 1) {
    while (pending && !pending->empty()) {
      VMRefCounted* next = pending->back();
      pending->pop_back();
      next->Destroy();
    }
  }
  --depth;
}

GcObject** VMHeap::live_ = nullptr;
size_t VMHeap::liveCount_ = 0;
size_t VMHeap::liveCapacity_ = 0;
size_t VMHeap::allCount_ = 0;
size_t VMHeap::madeSinceCollect_ = 0;
size_t VMHeap::collectThreshold_ = 20000;

void VMHeap::Grow() {
  const size_t capacity = liveCapacity_ ? liveCapacity_ * 2 : 1024;
  auto* grown = static_cast<GcObject**>(std::realloc(live_, capacity * sizeof(GcObject*)));
  if (!grown) throw std::bad_alloc();
  live_ = grown;
  liveCapacity_ = capacity;
}

namespace {
// The collector's working state, by gcIndex_: the count left after the
// references held by script objects, and the reachable mark. Kept between
// collections so a large heap does not fault in fresh pages every time.
struct CollectState {
  std::vector<int32_t> refs;
  std::vector<uint8_t> marked;
  std::vector<GcObject*> stack;
};
CollectState& State() {
  static CollectState* state = new CollectState();
  return *state;
}
}  // namespace

// The two visitors need the collector's private fields.
struct GcAccess {
  static uint32_t Index(const GcObject* o) { return o->gcIndex_; }
  static constexpr uint32_t kUnlisted = GcObject::kUnlisted;
};

namespace {
class SubtractInternal final : public GcVisitor {
 public:
  explicit SubtractInternal(int32_t* refs) : refs_(refs) {}
  void Visit(VMRefCounted* child) override {
    ++edges;
    GcObject* g = child ? child->AsGcObject() : nullptr;
    if (g && GcAccess::Index(g) != GcAccess::kUnlisted) --refs_[GcAccess::Index(g)];
  }
  // References looked at: the work of a collection beyond the objects.
  size_t edges = 0;

 private:
  int32_t* refs_;
};
class MarkReachable final : public GcVisitor {
 public:
  explicit MarkReachable(CollectState& state) : state_(state) {}
  void Visit(VMRefCounted* child) override {
    GcObject* g = child ? child->AsGcObject() : nullptr;
    if (!g || GcAccess::Index(g) == GcAccess::kUnlisted) return;
    uint8_t& marked = state_.marked[GcAccess::Index(g)];
    if (!marked) {
      marked = 1;
      state_.stack.push_back(g);
    }
  }

 private:
  CollectState& state_;
};
}  // namespace

void VMHeap::Collect() {
  madeSinceCollect_ = 0;
  CollectState& state = State();
  const size_t count = liveCount_;
  // Nothing is freed until the garbage is known, so the table stays put.
  GcObject* const* all = live_;
  state.refs.resize(count);
  state.marked.assign(count, 0);
  for (size_t i = 0; i < count; ++i) state.refs[i] = all[i]->RefCount();
  // What is left of a count after the references held by script objects is
  // held from outside: those objects are the roots.
  SubtractInternal subtract(state.refs.data());
  for (size_t i = 0; i < count; ++i) all[i]->Trace(subtract);
  state.stack.clear();
  for (size_t i = 0; i < count; ++i) {
    if (state.refs[i] > 0 && !state.marked[i]) {
      state.marked[i] = 1;
      state.stack.push_back(all[i]);
    }
  }
  MarkReachable mark(state);
  while (!state.stack.empty()) {
    GcObject* o = state.stack.back();
    state.stack.pop_back();
    o->Trace(mark);
  }
  std::vector<GcObject*> garbage;
  for (size_t i = 0; i < count; ++i)
    if (!state.marked[i]) garbage.push_back(all[i]);
  // Hold the dead while their references are cleared, then let them go.
  for (GcObject* o : garbage) o->AddRef();
  for (GcObject* o : garbage) o->ClearRefs();
  for (GcObject* o : garbage) o->Release();
  // The next collection waits for twice the work of this one, so its cost
  // spreads thinly over the objects made meanwhile.
  const size_t work = liveCount_ + subtract.edges;
  collectThreshold_ = work * 2 > 20000 ? work * 2 : 20000;
}

namespace {
// Beyond this size a block is laid on huge pages where the system allows:
// a big heap of cells then costs few page faults.
constexpr size_t kHugeBlock = size_t{2} << 20;
constexpr size_t kMaxBlock = size_t{8} << 20;
}  // namespace

void* VMPool::TakeSlow() {
#ifndef DENDRELL_NO_POOLS
  blockBytes_ = blockBytes_ ? std::min(blockBytes_ * 2, kMaxBlock) : size_ * 256;
  if (blockBytes_ < size_) blockBytes_ = size_;
  char* block;
  if (blockBytes_ >= kHugeBlock) {
    blockBytes_ = (blockBytes_ + kHugeBlock - 1) & ~(kHugeBlock - 1);
    block = static_cast<char*>(std::aligned_alloc(kHugeBlock, blockBytes_));
    if (!block) throw std::bad_alloc();
#if defined(__linux__)
    madvise(block, blockBytes_, MADV_HUGEPAGE);
#endif
  } else {
    block = static_cast<char*>(::operator new(blockBytes_));
  }
  next_ = block + size_;
  end_ = block + (blockBytes_ / size_) * size_;
  return block;
#else
  return ::operator new(size_);
#endif
}
