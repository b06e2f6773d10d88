/*
 * Implements script arrays. A member name becomes an atom, which is compared with a set interned
 * once to pick the property or method; an unknown name gives no value. Operations that add slots
 * ask ScriptLimits first, then change the elements, then call Recount, which books the storage
 * with the keeper noted at construction. Cells go in and out by reference, so an element may also
 * be held by a variable.
 */
#include "script/memory/VMValueStack.h"

#include "platform/data/Numbers.h"
#include "script/ScriptLimits.h"
#include "script/memory/VMKeep.h"
#include "script/vm/VMAtoms.h"

namespace {
struct Names {
  int32_t length = VMAtoms::InternUtf8("length");
  int32_t top = VMAtoms::InternUtf8("top");
  int32_t push = VMAtoms::InternUtf8("push");
  int32_t pop = VMAtoms::InternUtf8("pop");
  int32_t insert = VMAtoms::InternUtf8("insert");
  int32_t remove = VMAtoms::InternUtf8("remove");
  int32_t contains = VMAtoms::InternUtf8("contains");
  int32_t clear = VMAtoms::InternUtf8("clear");
  int32_t isEmpty = VMAtoms::InternUtf8("isEmpty");
};
// The names are interned on the first call, not during static start-up, so they do not depend on
// the order in which other files' statics are made.
const Names& N() {
  static const Names names;
  return names;
}

// The first argument's number truncated, or nothing when it is missing.
bool Position(const VMArgs& arguments, int64_t& position) {
  if (arguments.empty() || !arguments[0]) return false;
  // The kind is not looked at: a string cell made by FromText has number 0 and so means position
  // 0.
  position = ToInt64Checked(arguments[0]->number);
  return true;
}
}  // namespace

void* VMValueStack::operator new(size_t) { return vmMemory.pools.arrays.Take(); }
void VMValueStack::operator delete(void* memory) { vmMemory.pools.arrays.Give(memory); }

Ref<VMValueStack> VMValueStack::Make() { return Ref<VMValueStack>(new VMValueStack()); }

namespace {
// An array (each slot of its storage counts VMMemory::kSlotBytes).
constexpr int64_t kArrayBytes = sizeof(VMValueStack);
}  // namespace

// counted_ starts at 0, so this first Recount books the array itself plus the slots it begins
// with.
VMValueStack::VMValueStack() : keeper_(VMKeep::Current()) { Recount(); }

// Gives back exactly what was booked, whatever the capacity is by now.
VMValueStack::~VMValueStack() { VMKeep::Count(keeper_, -counted_); }

// Books the difference from the last count, by capacity and not by length: going from 8 to 16
// slots adds 8 * kSlotBytes.
void VMValueStack::Recount() {
  const int64_t now = kArrayBytes + static_cast<int64_t>(elements.capacity()) * VMMemory::kSlotBytes;
  if (now == counted_) return;
  VMKeep::Count(keeper_, now - counted_);
  counted_ = now;
}

void VMValueStack::FillFrom(std::vector<Ref<VMValue>> cells) {
  elements.clear();
  elements.reserve(cells.size());
  for (Ref<VMValue>& cell : cells) elements.push_back(std::move(cell));
  Recount();
}

bool VMValueStack::ElementsEqual(const VMValue*, const VMValue*) { return false; }

Ref<VMValue> VMValueStack::GetMember(int32_t atom) {
  // A float holds whole numbers exactly up to 16777216, so a length of 16777217 reads as 16777216.
  if (atom == N().length) return VMValue::FromNumber(static_cast<float>(elements.size()));
  // Hands out the cell itself, so writing into it changes the element.
  if (atom == N().top) return elements.empty() ? Ref<VMValue>() : elements.back();
  return nullptr;
}

int32_t VMValueStack::PushAtom() { return N().push; }

void VMValueStack::Push(Ref<VMValue> cell) {
  // Both limit calls come before the append, so a fault raised by either leaves the array as it
  // was.
  ScriptLimits::CheckArrayLength(elements.size() + 1);
  ScriptLimits::BuildSlots(1);
  elements.push_back(std::move(cell));
  Recount();
}

Ref<VMValue> VMValueStack::CallMember(int32_t atom, const VMArgs& arguments) {
  const Names& n = N();
  if (atom == n.push) {
    if (!arguments.empty()) Push(arguments[0]);
    return nullptr;
  }
  if (atom == n.pop) {
    if (elements.empty()) return nullptr;
    // Holds the cell before its slot goes, or the last reference could be dropped with it.
    Ref<VMValue> last = elements.back();
    elements.pop_back();
    return last;
  }
  if (atom == n.insert) {
    int64_t at = 0;
    // A position equal to the length appends: with 3 elements, 0 to 3 are accepted, while -1 and 4
    // do nothing.
    if (arguments.size() < 2 || !Position(arguments, at) || at < 0 || at > static_cast<int64_t>(elements.size()))
      return nullptr;
    ScriptLimits::CheckArrayLength(elements.size() + 1);
    ScriptLimits::BuildSlots(1);
    // Charges for the elements that must shift: inserting at 2 of 5 charges 3.
    ScriptLimits::ChargeElements(static_cast<int64_t>(elements.size()) - at);
    elements.insert(static_cast<size_t>(at), arguments[1]);
    Recount();
    return nullptr;
  }
  if (atom == n.remove) {
    int64_t at = 0;
    if (elements.empty() || !Position(arguments, at) || at < 0) return nullptr;
    // A position past the end means the last element: with 3 elements, remove(7) takes index 2.
    // The empty array has already returned, so this cannot give -1.
    if (at >= static_cast<int64_t>(elements.size())) at = static_cast<int64_t>(elements.size()) - 1;
    ScriptLimits::ChargeElements(static_cast<int64_t>(elements.size()) - at);
    elements.erase(static_cast<size_t>(at));
    return nullptr;
  }
  if (atom == n.contains) {
    // Charged in full beforehand; as ElementsEqual matches nothing, the walk covers the whole
    // array.
    ScriptLimits::ChargeElements(static_cast<int64_t>(elements.size()));
    for (const Ref<VMValue>& element : elements)
      if (ElementsEqual(element.get(), arguments.empty() ? nullptr : arguments[0].get())) return VMValue::FromNumber(1);
    return VMValue::FromNumber(0);
  }
  if (atom == n.clear) {
    // Must come before clear(), after which the length would be 0.
    ScriptLimits::ChargeElements(static_cast<int64_t>(elements.size()));
    elements.clear();
    return nullptr;
  }
  if (atom == n.isEmpty) return VMValue::FromBool(elements.empty());
  return nullptr;
}

void VMValueStack::SetMember(int32_t atom, const VMValue* value) {
  if (atom != N().length || !value) return;
  int64_t length = ToInt64Checked(value->number);
  if (length < 0) return;
  // The negative case has returned, so the cast keeps the value. Cutting 10 elements to 4 charges
  // for the 6 dropped.
  if (static_cast<size_t>(length) <= elements.size()) {
    ScriptLimits::ChargeElements(static_cast<int64_t>(elements.size()) - length);
    elements.resize(static_cast<size_t>(length));
    return;
  }
  // The limits see the new length before storage is reserved for it. Going from 2 to 5 builds and
  // charges 3 slots.
  ScriptLimits::CheckArrayLength(static_cast<size_t>(length));
  ScriptLimits::BuildSlots(static_cast<size_t>(length) - elements.size());
  ScriptLimits::ChargeElements(length - static_cast<int64_t>(elements.size()));
  // The loop then gives each new slot its own null cell; with one shared cell, a write to one
  // element would show in the others.
  elements.reserve(static_cast<size_t>(length));
  while (elements.size() < static_cast<size_t>(length)) elements.push_back(VMValue::NewNull());
  Recount();
}

Ref<VMValue> VMValueStack::Get(VMScope&, const std::string& name) { return GetMember(VMAtoms::InternUtf8(name)); }

Ref<VMValue> VMValueStack::Call(VMScope&, const std::string& name, const VMArgs& arguments) {
  return CallMember(VMAtoms::InternUtf8(name), arguments);
}

void VMValueStack::Set(VMScope&, const std::string& name, const Ref<VMValue>& value) {
  SetMember(VMAtoms::InternUtf8(name), value.get());
}

void VMValueStack::Trace(GcVisitor& visitor) {
  // Cells outside the collector's table (numbers, texts) are nothing to a
  // collection: a long array of numbers is passed over without a call each.
  size_t passed = 0;
  for (const Ref<VMValue>& element : elements) {
    // A slot may be empty, and there is then no cell to ask whether it is listed.
    if (!element) continue;
    if (element->IsListed())
      visitor.Visit(element.get());
    else
      ++passed;
  }
  visitor.passedOver += passed;
}

// counted_ is left as it is; the next Recount or the destructor settles it.
void VMValueStack::ClearRefs() { elements.clear(); }
