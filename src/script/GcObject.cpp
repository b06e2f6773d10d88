#include "script/GcObject.h"

#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DENDRELL_NO_POOLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENDRELL_NO_POOLS 1
#endif
#endif

namespace {
// Objects whose last holder let go, waiting to be destroyed.
std::vector<VMRefCounted*>& PendingReleases() {
  static std::vector<VMRefCounted*>* pending = new std::vector<VMRefCounted*>();
  return *pending;
}
bool draining = false;
}  // namespace

void VMRefCounted::ReleaseLast(VMRefCounted* object) {
  auto& pending = PendingReleases();
  if (draining) {
    pending.push_back(object);
    return;
  }
  draining = true;
  object->Destroy();
  while (!pending.empty()) {
    VMRefCounted* next = pending.back();
    pending.pop_back();
    next->Destroy();
  }
  draining = false;
}

GcObject* VMHeap::head_ = nullptr;
size_t VMHeap::liveCount_ = 0;
size_t VMHeap::madeSinceCollect_ = 0;
size_t VMHeap::collectThreshold_ = 20000;

GcObject::GcObject() {
  next_ = VMHeap::head_;
  if (next_) next_->prev_ = this;
  VMHeap::head_ = this;
  ++VMHeap::liveCount_;
  ++VMHeap::madeSinceCollect_;
}

GcObject::~GcObject() {
  if (prev_) prev_->next_ = next_;
  else VMHeap::head_ = next_;
  if (next_) next_->prev_ = prev_;
  --VMHeap::liveCount_;
}

namespace {
class SubtractInternal final : public GcVisitor {
 public:
  void Visit(VMRefCounted* child) override;
};
class MarkReachable final : public GcVisitor {
 public:
  explicit MarkReachable(std::vector<GcObject*>& stack) : stack_(stack) {}
  void Visit(VMRefCounted* child) override;

 private:
  std::vector<GcObject*>& stack_;
};
}  // namespace

// The two visitors need the collector's private fields.
struct GcAccess {
  static int32_t& Refs(GcObject* o) { return o->gcRefs_; }
  static bool& Marked(GcObject* o) { return o->marked_; }
};

void SubtractInternal::Visit(VMRefCounted* child) {
  if (GcObject* g = child ? child->AsGcObject() : nullptr) --GcAccess::Refs(g);
}

void MarkReachable::Visit(VMRefCounted* child) {
  GcObject* g = child ? child->AsGcObject() : nullptr;
  if (g && !GcAccess::Marked(g)) {
    GcAccess::Marked(g) = true;
    stack_.push_back(g);
  }
}

void VMHeap::Collect() {
  madeSinceCollect_ = 0;
  std::vector<GcObject*> all;
  all.reserve(liveCount_);
  for (GcObject* o = head_; o; o = o->next_) {
    o->gcRefs_ = o->RefCount();
    o->marked_ = false;
    all.push_back(o);
  }
  // What is left of a count after the references held by script objects is
  // held from outside: those objects are the roots.
  SubtractInternal subtract;
  for (GcObject* o : all) o->Trace(subtract);
  std::vector<GcObject*> stack;
  for (GcObject* o : all) {
    if (o->gcRefs_ > 0 && !o->marked_) {
      o->marked_ = true;
      stack.push_back(o);
    }
  }
  MarkReachable mark(stack);
  while (!stack.empty()) {
    GcObject* o = stack.back();
    stack.pop_back();
    o->Trace(mark);
  }
  std::vector<GcObject*> garbage;
  for (GcObject* o : all)
    if (!o->marked_) garbage.push_back(o);
  // Hold the dead while their references are cleared, then let them go.
  for (GcObject* o : garbage) o->AddRef();
  for (GcObject* o : garbage) o->ClearRefs();
  for (GcObject* o : garbage) o->Release();
  collectThreshold_ = liveCount_ * 2 > 20000 ? liveCount_ * 2 : 20000;
}

void* VMPool::Take() {
#ifndef DENDRELL_NO_POOLS
  if (!free_) {
    constexpr size_t kPerBlock = 256;
    char* block = static_cast<char*>(::operator new(size_ * kPerBlock));
    blocks_.push_back(block);
    for (size_t i = kPerBlock; i-- > 0;) Give(block + i * size_);
  }
  if (free_) {
    Node* n = free_;
    free_ = n->next;
    return n;
  }
#endif
  return ::operator new(size_);
}

void VMPool::Give(void* memory) {
#ifndef DENDRELL_NO_POOLS
  Node* n = static_cast<Node*>(memory);
  n->next = free_;
  free_ = n;
#else
  ::operator delete(memory);
#endif
}
