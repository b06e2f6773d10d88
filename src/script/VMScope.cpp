/*
 * Stores a scope's variables as atom and cell pairs in insertion order, and resolves a name by
 * searching the scope itself, then its parents up to the root. Small scopes are scanned; larger
 * ones also keep a hash index from atom to position in vars_, which each change to vars_ has to
 * keep in step. The root of a chain holds the state the whole chain shares: globals and the syntax
 * error flag. Trace and ClearRefs let the cycle collector see and break the references between
 * scopes and cells.
 */
#include "script/VMScope.h"

#include <algorithm>

#include "script/VMAtoms.h"

namespace {
// Allocated once and never deleted, so scopes released during static teardown still have a pool to
// return to.
VMPool& Pool() {
  static VMPool* pool = new VMPool(sizeof(VMScope));
  return *pool;
}
// Beyond this many own variables a scope keeps a hash index.
constexpr size_t kIndexFrom = 12;
}  // namespace

void* VMScope::operator new(size_t) { return Pool().Take(); }
void VMScope::operator delete(void* memory) { Pool().Give(memory); }

Ref<VMScope> VMScope::Init(VMScope* parent, const ParserNode* statements, Ref<ScriptProgram> program) {
  Ref<VMScope> scope(new VMScope());
  scope->parent = parent;
  scope->statements = statements;
  scope->program = std::move(program);
  return scope;
}

// A slot whose cell is null reads as absent here, so Lookup and FindOwner go on to the parent.
VMValue* VMScope::FindOwn(int32_t atom) const {
  if (index_) {
    auto it = index_->find(atom);
    return it == index_->end() ? nullptr : vars_[it->second].cell.get();
  }
  for (const Slot& slot : vars_)
    if (slot.atom == atom) return slot.cell.get();
  return nullptr;
}

VMValue* VMScope::Lookup(int32_t atom) const {
  for (const VMScope* s = this; s; s = s->parent.get())
    if (VMValue* cell = s->FindOwn(atom)) return cell;
  return nullptr;
}

VMValue* VMScope::Lookup(const std::string& name) const {
  int32_t atom = VMAtoms::Find(Utf8ToUtf16(name));
  return atom < 0 ? nullptr : Lookup(atom);
}

VMScope* VMScope::FindOwner(int32_t atom) {
  for (VMScope* s = this; s; s = s->parent.get())
    if (s->FindOwn(atom)) return s;
  return nullptr;
}

// Runs when the 13th variable is added, and again after a removal.
void VMScope::BuildIndex() {
  index_ = std::make_unique<std::unordered_map<int32_t, uint32_t>>();
  for (uint32_t i = 0; i < vars_.size(); ++i) (*index_)[vars_[i].atom] = i;
}

// Replacing a cell keeps its position, so the index needs no update; only an append adds an entry.
void VMScope::SetVariable(int32_t atom, Ref<VMValue> cell) {
  if (index_) {
    auto it = index_->find(atom);
    if (it != index_->end()) {
      vars_[it->second].cell = std::move(cell);
      return;
    }
  } else {
    for (Slot& slot : vars_) {
      if (slot.atom == atom) {
        slot.cell = std::move(cell);
        return;
      }
    }
  }
  vars_.push_back({atom, std::move(cell)});
  if (index_) (*index_)[atom] = static_cast<uint32_t>(vars_.size() - 1);
  else if (vars_.size() > kIndexFrom) BuildIndex();
}

void VMScope::SetVariable(const std::string& name, Ref<VMValue> cell) {
  SetVariable(VMAtoms::InternUtf8(name), std::move(cell));
}

bool VMScope::RemoveVariable(int32_t atom) {
  for (size_t i = 0; i < vars_.size(); ++i) {
    if (vars_[i].atom != atom) continue;
    vars_.erase(vars_.begin() + static_cast<ptrdiff_t>(i));
    // Erasing moves every later slot down by one, so the stored positions are stale: with slots 0
    // to 13, removing 4 turns 5 into 4.
    if (index_) BuildIndex();
    return true;
  }
  return false;
}

void VMScope::ClearVariables() {
  vars_.clear();  // keeps the capacity: loop bodies clear their scope every iteration
  index_.reset();
}

std::vector<VMScope::Slot> VMScope::SortedVariables() const {
  std::vector<Slot> sorted = vars_;
  std::sort(sorted.begin(), sorted.end(),
            [](const Slot& a, const Slot& b) { return VMAtoms::Text(a.atom) < VMAtoms::Text(b.atom); });
  return sorted;
}

// The first definition wins: if the root already has the name, the new cell is dropped.
void VMScope::DefineGlobal(const std::string& name, Ref<VMValue> cell) {
  VMScope* root = Root();
  int32_t atom = VMAtoms::InternUtf8(name);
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

void VMScope::SetSyntaxError() { Root()->syntaxError_ = true; }
void VMScope::ClearSyntaxError() { Root()->syntaxError_ = false; }
bool VMScope::HasSyntaxError() const {
  const VMScope* s = this;
  while (s->parent) s = s->parent.get();
  return s->syntaxError_;
}

// Storing this cell in the scope itself makes a cycle that counting alone cannot free.
Ref<VMValue> VMScope::ThisValue() { return VMValue::FromScope(Ref<VMScope>(this)); }

// The collector subtracts one from the child's count per visit, so visiting a reference twice
// could make a live object look dead, and omitting one keeps a dead cycle alive.
void VMScope::Trace(GcVisitor& visitor) {
  if (parent) visitor.Visit(parent.get());
  if (pendingScope_) visitor.Visit(pendingScope_.get());
  for (const Slot& slot : vars_)
    if (slot.cell) visitor.Visit(slot.cell.get());
}

void VMScope::ClearRefs() {
  parent = nullptr;
  pendingScope_ = nullptr;
  ClearVariables();
}
