/*
 * Stores a scope's variables as slots keyed by atom and resolves names along the parent chain. A
 * bit mask rules out most absent names, a hash index serves scopes with many variables, and
 * lookups that end in another scope can be kept on the parser node. Changes that add, empty or
 * move slots therefore call NamesChanged, and the counts of owners per atom must follow vars_.
 * Small dead scopes are emptied and put on a spare list instead of being freed.
 */
#include "script/vm/VMScope.h"

#include <algorithm>

#include "script/memory/VMKeep.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMNames.h"
#include "script/memory/VMValueStack.h"

void* VMScope::operator new(size_t) { return vmMemory.pools.scopes.Take(); }
void VMScope::operator delete(void* memory) { vmMemory.pools.scopes.Give(memory); }

// UncountAll reads the names from vars_, so it has to run before the members are destroyed.
VMScope::~VMScope() {
  UncountAll();
  Uncount();
}

namespace {
// A scope, and each own variable's slot with the cell it holds.
constexpr int64_t kScopeBytes = 256;
constexpr int64_t kVariableBytes = 48;
}  // namespace

// Charges the keeper only the difference since the last count, and by capacity, so room kept after
// a clear still counts. With no index, going from a capacity of 4 to 8 adds 4 * 48 = 192 bytes.
void VMScope::Recount() {
  if (!keeper_) return;
  const int64_t now = kScopeBytes + static_cast<int64_t>(vars_.capacity()) * kVariableBytes +
                      static_cast<int64_t>(index_.capacity() * sizeof(int32_t));
  if (now == countedBytes_) return;
  VMKeep::Count(keeper_, now - countedBytes_);
  countedBytes_ = now;
}

void VMScope::Uncount() {
  if (!countedBytes_) return;
  VMKeep::Count(keeper_, -countedBytes_);
  countedBytes_ = 0;
}

__attribute__((always_inline)) inline void VMScope::Clear() {
  // What the destructor does, in the same order, leaving each part as new.
  // Kept lookups need no telling: the next scope made here has another
  // serial, and no living scope's chain passed through this one.
  UncountAll();
  Uncount();
  counted_ = false;
  pendingScope_ = nullptr;
  resumeAt_ = nullptr;
  yieldMarker_ = false;
  syntaxError_ = false;
  // index_ is not emptied here because Destroy lets only scopes whose index has no room get this
  // far.
  if (coldUsed_) {
    forClauses_[0] = forClauses_[1] = forClauses_[2] = nullptr;
    name_.clear();
    coldUsed_ = false;
  }
  argumentCells_.clear();
  argumentsPending_ = false;
  vars_.clear();
  mask_ = 0;
  parent = nullptr;
  program = nullptr;
  statements = nullptr;
  runs_ = nullptr;
  base_ = this;
}

void VMScope::Destroy() {
  // Kept only while its vectors use their inline room: a scope that grew is freed.
  VMMemory& memory = vmMemory;
  if (memory.spare.count < VMMemory::kMaxSpareScopes && vars_.capacity() == 4 && argumentCells_.capacity() == 4 &&
      (!coldUsed_ || index_.capacity() == 0)) {
    Clear();
    // Letting go may have kept other scopes meanwhile.
    if (memory.spare.count < VMMemory::kMaxSpareScopes) {
      Retire();
      memory.spare.list[memory.spare.count++] = this;
      return;
    }
  }
  // Also reached after Clear, when the spare list filled up meanwhile. The destructor then finds
  // counted_ false and countedBytes_ 0, so nothing is given back twice.
  delete this;
}

// Finds the cell and, when another scope owns it, notes on the node where it was found. A variable
// of this scope itself is not kept, nor is a failed search.
VMValue* VMScope::LookupAndKeep(const ParserNode* node, VMScope** owner) {
  VMScope* found = nullptr;
  VMValue* cell = LookupHinted(node->atom, node->slotHint, &found);
  if (owner) *owner = found;
  if (cell && found != this) {
    node->lookup.epoch = vmMemory.namesEpoch;
    node->lookup.from = serial_;
    node->lookup.owner = found;
    // 0 never matches: versions start at 1.
    node->lookup.ownerVersion = found == base_ && OnlyBaseMayOwn(node->atom) ? found->namesVersion_ : 0;
    // This address points into the owner's vars_, so it holds only until those slots move.
    node->lookup.slot = &found->vars_[static_cast<size_t>(node->slotHint)].cell;
  }
  return cell;
}

void VMScope::GrowOwnerCounts(uint32_t atom) {
  const auto arguments = static_cast<uint32_t>(VMNames::Get().arguments);
  // Doubles until both this atom and "arguments" fit: atom 600 takes the first table from 256 to
  // 1024.
  size_t size = vmMemory.owners.size ? vmMemory.owners.size : 256;
  while (size <= atom || size <= arguments) size *= 2;
  // The empty parentheses zero the array, so atoms beyond the old size start with no owners.
  auto* grown = new uint32_t[size]();
  if (vmMemory.owners.counts) {
    std::copy(vmMemory.owners.counts, vmMemory.owners.counts + vmMemory.owners.size, grown);
  } else {
    // Any call scope may have its "arguments" pending, uncounted: lookups of
    // that name always walk the chain.
    grown[arguments] = kAlwaysOwned;
  }
  delete[] vmMemory.owners.counts;
  vmMemory.owners.counts = grown;
  vmMemory.owners.size = size;
}

// Leaves vars_ and counted_ alone: the caller must empty them afterwards, or the same names would
// be uncounted twice.
void VMScope::UncountAll() {
  if (!counted_) return;
  for (const Slot& slot : vars_) UncountOwned(slot.atom);
}

namespace {
// The top bits of the product: atoms a multiple of the capacity apart (a
// script may make its keys so) still fall in different slots.
size_t Probe(int32_t atom, size_t capacity) {
  // The capacity must be a power of two above 1. For 32 the shift is 59, which leaves the top five
  // bits, a slot from 0 to 31.
  const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(atom)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> (64 - __builtin_ctzll(capacity)));
}
}  // namespace

int32_t VMScope::SlotIndex(int32_t atom) const {
  // A clear bit proves the name absent; a set one may belong to another name. Pending arguments
  // need their bit set in the mask, or this line would hide them.
  if (!(mask_ & NameBit(atom))) return -1;
  if (argumentsPending_ && atom == VMNames::Get().arguments) MaterializeArguments();
  if (!index_.empty()) {
    // The search ends because the index is kept at most half full, so it meets a -1, which is also
    // the answer for an absent name.
    for (size_t i = Probe(atom, index_.size());; i = (i + 1) & (index_.size() - 1)) {
      const int32_t slot = index_[i];
      if (slot < 0 || vars_[slot].atom == atom) return slot;
    }
  }
  for (size_t i = 0; i < vars_.size(); ++i)
    if (vars_[i].atom == atom) return static_cast<int32_t>(i);
  return -1;
}

// Null means either no such variable or a slot without a cell; SlotIndex tells the two apart.
VMValue* VMScope::FindOwn(int32_t atom) const {
  const int32_t slot = SlotIndex(atom);
  return slot < 0 ? nullptr : vars_[slot].cell.get();
}

VMValue* VMScope::Lookup(int32_t atom) const {
  const uint64_t bit = NameBit(atom);
  // An empty slot does not stop the search, which goes on to the parent.
  for (const VMScope* s = OnlyBaseMayOwn(atom) ? base_ : this; s; s = s->parent.get())
    if (s->mask_ & bit)
      if (VMValue* cell = s->FindOwn(atom)) return cell;
  return nullptr;
}

// A slot without a cell still sets the hint and the owner, though null is returned.
VMValue* VMScope::LookupSlot(int32_t atom, int32_t& hint, VMScope** owner) {
  const int32_t slot = SlotIndex(atom);
  if (slot < 0) return nullptr;
  hint = slot;
  if (owner) *owner = this;
  return vars_[slot].cell.get();
}

VMValue* VMScope::Lookup(const std::string& name) const {
  // Find does not intern, so asking for an unknown name adds nothing to the atom table.
  int32_t atom = VMAtoms::Find(Utf8ToUtf16(name));
  return atom < 0 ? nullptr : Lookup(atom);
}

VMScope* VMScope::FindOwner(int32_t atom) {
  for (VMScope* s = OnlyBaseMayOwn(atom) ? base_ : this; s; s = s->parent.get())
    if (s->FindOwn(atom)) return s;
  return nullptr;
}

void VMScope::BuildIndex() {
  // At least twice as many places as variables, in powers of two: 16 variables fit in 32, 17 need
  // 64.
  size_t capacity = 32;
  while (capacity < vars_.size() * 2) capacity *= 2;
  // Tells Destroy that index_ may hold room and must be checked.
  coldUsed_ = true;
  index_.assign(capacity, -1);
  for (size_t n = 0; n < vars_.size(); ++n) {
    size_t i = Probe(vars_[n].atom, capacity);
    while (index_[i] >= 0) i = (i + 1) & (capacity - 1);
    index_[i] = static_cast<int32_t>(n);
  }
}

void VMScope::SetVariable(int32_t atom, Ref<VMValue> cell) {
  const int32_t existing = SlotIndex(atom);
  if (existing >= 0) {
    // Kept lookups read the slot; an empty slot is passed over by a search.
    if (!cell || !vars_[existing].cell) NamesChanged();
    vars_[existing].cell = std::move(cell);
    return;
  }
  // The push below may move the slots, and a new name can hide the same name further up the chain;
  // both make kept lookups wrong.
  NamesChanged();
  mask_ |= NameBit(atom);
  CountOwned(atom);
  vars_.push_back({atom, std::move(cell)});
  // BuildIndex already covers the new variable, so the single insertion below is only for an index
  // that still has room.
  if (!index_.empty() ? vars_.size() * 2 > index_.size() : vars_.size() > kIndexFrom) {
    BuildIndex();
  } else if (!index_.empty()) {
    size_t i = Probe(atom, index_.size());
    while (index_[i] >= 0) i = (i + 1) & (index_.size() - 1);
    index_[i] = static_cast<int32_t>(vars_.size() - 1);
  }
  if (keeper_) Recount();
}

void VMScope::SetVariable(const std::string& name, Ref<VMValue> cell) {
  SetVariable(VMAtoms::InternUtf8(name), std::move(cell));
}

void VMScope::MakeArgumentsArray() {
  // Cleared first, because SetVariable below looks up this same name and would otherwise come back
  // here.
  argumentsPending_ = false;
  Ref<VMValueStack> list = VMValueStack::Make();
  list->elements.reserve(argumentCells_.size());
  for (Ref<VMValue>& cell : argumentCells_) list->elements.push_back(std::move(cell));
  list->Recount();
  argumentCells_.clear();
  SetVariable(VMNames::Get().arguments, VMValue::FromStack(std::move(list)));
}

bool VMScope::RemoveVariable(int32_t atom) {
  // Makes pending arguments a real variable first, so that they can be removed like the others.
  MaterializeArguments();
  for (size_t i = 0; i < vars_.size(); ++i) {
    if (vars_[i].atom != atom) continue;
    UncountOwned(atom);
    NamesChanged();
    // Pays for the slots shifted down and the index rebuilt: removing slot 5 of 20 with an index
    // of 64 costs 15 + 64 = 79.
    ScriptLimits::ChargeElements(static_cast<int64_t>(vars_.size() - i) + static_cast<int64_t>(index_.size()));
    vars_.erase(i);
    // Erasing shifts the later slots down by one, so the positions in the index no longer fit.
    if (!index_.empty()) BuildIndex();
    return true;
  }
  return false;
}

void VMScope::ClearSetVariables() {
  NamesChanged();
  // Must come before vars_ is emptied, since it reads the names there.
  UncountAll();
  argumentsPending_ = false;
  argumentCells_.clear();
  vars_.clear();  // keeps the capacity: loop bodies clear their scope every iteration
  index_.clear();
  mask_ = 0;
}

std::vector<VMScope::Slot> VMScope::SortedVariables() const {
  MaterializeArguments();
  std::vector<Slot> sorted(vars_.begin(), vars_.end());
  // Atom numbers follow first use, so the order comes from the texts, by UTF-16 code unit: "B"
  // sorts before "a".
  std::sort(sorted.begin(), sorted.end(),
            [](const Slot& a, const Slot& b) { return VMAtoms::Text(a.atom) < VMAtoms::Text(b.atom); });
  return sorted;
}

void VMScope::DefineGlobal(const std::string& name, Ref<VMValue> cell) {
  VMScope* root = Root();
  int32_t atom = VMAtoms::InternUtf8(name);
  // A global that already has a cell keeps it, and the new one is dropped.
  if (!root->FindOwn(atom)) root->SetVariable(atom, std::move(cell));
}

void VMScope::DefineDelegate(const std::string& name, Ref<IVMDelegate> delegate) {
  SetVariable(name, VMValue::FromDelegate(std::move(delegate)));
}

VMScope* VMScope::Root() {
  VMScope* s = this;
  while (s->parent) s = s->parent.get();
  return s;
}

// The flag lives on the root, so every scope of the chain sees the same one.
void VMScope::SetSyntaxError() { Root()->syntaxError_ = true; }
void VMScope::ClearSyntaxError() { Root()->syntaxError_ = false; }
bool VMScope::HasSyntaxError() const {
  const VMScope* s = this;
  while (s->parent) s = s->parent.get();
  return s->syntaxError_;
}

Ref<VMValue> VMScope::ThisValue() { return VMValue::FromScope(Ref<VMScope>(this)); }

void VMScope::Trace(GcVisitor& visitor) {
  if (parent) visitor.Visit(parent.get());
  if (pendingScope_) visitor.Visit(pendingScope_.get());
  for (const Slot& slot : vars_)
    if (slot.cell) visitor.Visit(slot.cell.get());
  // Pending arguments are not in vars_ yet, so their cells are visited here.
  for (const Ref<VMValue>& cell : argumentCells_)
    if (cell) visitor.Visit(cell.get());
}

void VMScope::ClearRefs() {
  NamesChanged();
  parent = nullptr;
  // base_ may point up the chain just let go, so it must not outlast parent.
  base_ = this;
  pendingScope_ = nullptr;
  ClearVariables();
}
