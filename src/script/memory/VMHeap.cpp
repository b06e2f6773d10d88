#include "script/memory/VMHeap.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "script/memory/GcObject.h"
#include "script/memory/VMValue.h"

// The one kind that derives from GcCell, by the collector's entry.
struct GcAccess {
  static VMValue* Cell(uintptr_t e) { return static_cast<VMValue*>(GcEntry::Cell(e)); }
  static uint32_t Index(const GcObject* o) { return o->gcIndex_; }
  static uint32_t Index(const GcCell* c) { return c->gcIndex_; }
  static constexpr uint32_t kUnlisted = GcObject::kUnlisted;
  static_assert(GcCell::kUnlisted == GcObject::kUnlisted);
  static int32_t RefCount(uintptr_t e) {
    return GcEntry::IsCell(e) ? Cell(e)->RefCount() : GcEntry::Object(e)->RefCount();
  }
  static void Trace(uintptr_t e, GcVisitor& visitor) {
    if (GcEntry::IsCell(e))
      Cell(e)->Trace(visitor);
    else
      GcEntry::Object(e)->Trace(visitor);
  }
  static void AddRef(uintptr_t e) {
    if (GcEntry::IsCell(e))
      Cell(e)->AddRef();
    else
      GcEntry::Object(e)->AddRef();
  }
  static void ClearRefs(uintptr_t e) {
    if (GcEntry::IsCell(e))
      Cell(e)->ClearRefs();
    else
      GcEntry::Object(e)->ClearRefs();
  }
  static void Release(uintptr_t e) {
    if (GcEntry::IsCell(e))
      Cell(e)->Release();
    else
      GcEntry::Object(e)->Release();
  }
};

void VMRefCounted::ReleaseEntry(uintptr_t entry) {
  const auto DestroyEntry = [](uintptr_t e) {
    if (GcEntry::IsCell(e))
      delete GcAccess::Cell(e);
    else
      reinterpret_cast<VMRefCounted*>(e)->Destroy();
  };
  VMMemory::Releases& releases = vmMemory.releases;
  if (releases.depth >= VMMemory::kMaxReleaseDepth) {
    if (!releases.waiting) releases.waiting = new std::vector<uintptr_t>();
    releases.waiting->push_back(entry);
    return;
  }
  ++releases.depth;
  DestroyEntry(entry);
  if (releases.depth == 1) {
    while (releases.waiting && !releases.waiting->empty()) {
      const uintptr_t next = releases.waiting->back();
      releases.waiting->pop_back();
      DestroyEntry(next);
    }
  }
  --releases.depth;
}

void VMHeap::Grow() {
  VMMemory::Heap& heap = vmMemory.heap;
  const size_t capacity = heap.capacity ? heap.capacity * 2 : 1024;
  auto* grown = static_cast<uintptr_t*>(std::realloc(heap.live, capacity * sizeof(uintptr_t)));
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
  std::vector<uintptr_t> stack;
};

namespace {
VMCollectState& State() {
  VMCollectState*& state = vmMemory.kept.collect;
  if (!state) state = new VMCollectState();
  return *state;
}
}  // namespace

namespace {
class SubtractInternal final : public GcVisitor {
 public:
  explicit SubtractInternal(int32_t* refs) : refs_(refs) {}
  void Visit(VMRefCounted* child) override {
    ++edges;
    GcObject* g = child ? child->AsGcObject() : nullptr;
    if (g && GcAccess::Index(g) != GcAccess::kUnlisted) --refs_[GcAccess::Index(g)];
  }
  void Visit(VMValue* cell) override {
    ++edges;
    if (cell && cell->IsListed()) --refs_[GcAccess::Index(cell)];
  }
  // References looked at: the work of a collection beyond the objects.
  size_t edges = 0;

 private:
  int32_t* refs_;
};
class MarkReachable final : public GcVisitor {
 public:
  explicit MarkReachable(VMCollectState& state) : state_(state) {}
  void Mark(uint32_t index, uintptr_t entry) {
    uint8_t& marked = state_.marked[index];
    if (!marked) {
      marked = 1;
      state_.stack.push_back(entry);
    }
  }
  void Visit(VMRefCounted* child) override {
    GcObject* g = child ? child->AsGcObject() : nullptr;
    if (g && GcAccess::Index(g) != GcAccess::kUnlisted) Mark(GcAccess::Index(g), GcEntry::Of(g));
  }
  void Visit(VMValue* cell) override {
    if (cell && cell->IsListed()) Mark(GcAccess::Index(cell), GcEntry::Of(cell));
  }

 private:
  VMCollectState& state_;
};
}  // namespace

void VMHeap::Collect() {
  VMMemory::Heap& heap = vmMemory.heap;
  heap.madeSinceCollect = 0;
  ++heap.collections;
  VMCollectState& state = State();
  const size_t count = heap.listed;
  // Nothing is freed until the garbage is known, so the table stays put.
  const uintptr_t* all = heap.live;
  state.refs.resize(count);
  state.marked.assign(count, 0);
  for (size_t i = 0; i < count; ++i) state.refs[i] = GcAccess::RefCount(all[i]);
  // What is left of a count after the references held by script objects is
  // held from outside: those objects are the roots.
  SubtractInternal subtract(state.refs.data());
  for (size_t i = 0; i < count; ++i) GcAccess::Trace(all[i], subtract);
  state.stack.clear();
  for (size_t i = 0; i < count; ++i) {
    if (state.refs[i] > 0 && !state.marked[i]) {
      state.marked[i] = 1;
      state.stack.push_back(all[i]);
    }
  }
  MarkReachable mark(state);
  while (!state.stack.empty()) {
    const uintptr_t o = state.stack.back();
    state.stack.pop_back();
    GcAccess::Trace(o, mark);
  }
  std::vector<uintptr_t> garbage;
  for (size_t i = 0; i < count; ++i)
    if (!state.marked[i]) garbage.push_back(all[i]);
  // Hold the dead while their references are cleared, then let them go.
  for (uintptr_t o : garbage) GcAccess::AddRef(o);
  for (uintptr_t o : garbage) GcAccess::ClearRefs(o);
  for (uintptr_t o : garbage) GcAccess::Release(o);
  // The next collection waits for twice the work of this one, so its cost
  // spreads thinly over the objects made meanwhile.
  const size_t work = heap.listed + subtract.edges + subtract.passedOver;
  heap.collectThreshold = work * 2 > 20000 ? work * 2 : 20000;
}
