#include "script/VMHeap.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "script/GcObject.h"

void VMRefCounted::ReleaseLast(VMRefCounted* object) {
  VMMemory::Releases& releases = vmMemory.releases;
  if (releases.depth >= VMMemory::kMaxReleaseDepth) {
    if (!releases.waiting) releases.waiting = new std::vector<VMRefCounted*>();
    releases.waiting->push_back(object);
    return;
  }
  ++releases.depth;
  object->Destroy();
  if (releases.depth == 1) {
    while (releases.waiting && !releases.waiting->empty()) {
      VMRefCounted* next = releases.waiting->back();
      releases.waiting->pop_back();
      next->Destroy();
    }
  }
  --releases.depth;
}

void VMHeap::Grow() {
  VMMemory::Heap& heap = vmMemory.heap;
  const size_t capacity = heap.capacity ? heap.capacity * 2 : 1024;
  auto* grown = static_cast<GcObject**>(std::realloc(heap.live, capacity * sizeof(GcObject*)));
  if (!grown) throw std::bad_alloc();
  heap.live = grown;
  heap.capacity = capacity;
}

// The collector's working state, by gcIndex_: the count left after the
// references held by script objects, and the reachable mark. Kept between
// collections so a large heap does not fault in fresh pages every time.
struct VMCollectState {
  std::vector<int32_t> refs;
  std::vector<uint8_t> marked;
  std::vector<GcObject*> stack;
};

namespace {
VMCollectState& State() {
  VMCollectState*& state = vmMemory.kept.collect;
  if (!state) state = new VMCollectState();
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
  explicit MarkReachable(VMCollectState& state) : state_(state) {}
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
  VMCollectState& state_;
};
}  // namespace

void VMHeap::Collect() {
  VMMemory::Heap& heap = vmMemory.heap;
  heap.madeSinceCollect = 0;
  VMCollectState& state = State();
  const size_t count = heap.listed;
  // Nothing is freed until the garbage is known, so the table stays put.
  GcObject* const* all = heap.live;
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
  const size_t work = heap.listed + subtract.edges + subtract.passedOver;
  heap.collectThreshold = work * 2 > 20000 ? work * 2 : 20000;
}
