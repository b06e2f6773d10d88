#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/memory/GcObject.h"
#include "script/memory/SmallVector.h"
#include "script/ParserNode.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMEval.h"
#include "script/vm/VMInterfaces.h"
#include "script/memory/VMValue.h"

// The interpreter's fast paths: numbers peeked without making values, kept
// lookups, lookups that start at the base, values stored into a cell in
// place. A build with DENDRELL_SCRIPT_FAST_PATHS=OFF leaves them out (every
// expression evaluated, every name looked up along the whole chain, every
// store by the full rule); the test command runs scripts through both
// builds and compares what they print.
#ifdef DENDRELL_SCRIPT_NO_FAST_PATHS
inline constexpr bool kScriptFastPaths = false;
#else
inline constexpr bool kScriptFastPaths = true;
#endif

// A script scope: the interpreter's unit of naming and execution. It holds
// variables, points to the scope it was made in (name lookup follows the
// parent chain: dynamic scoping), and runs a statement chain that a yield can
// suspend and the next Run resumes.
class VMScope final : public GcObject {
 public:
  // A new idle scope with a parent (none for a root) and a statement chain
  // belonging to `program`.
  static Ref<VMScope> Init(VMScope* parent, const ParserNode* statements, ScriptProgram* program);

  // Runs the statement chain from where it was suspended, else from the
  // start. Returns the value of a return (or a break/continue special value),
  // or none. Script faults raise ScriptFault.
  Ref<VMValue> Run();
  // The same, keeping a number result as a number (the interpreter's path).
  Val RunInternal();
  // RunInternal for a scope the caller holds a reference to: inside a run it
  // needs neither a run frame nor a reference of its own.
  __attribute__((always_inline)) Val RunHeld() { return vmMemory.run.runDepth > 0 ? RunStatements() : RunInternal(); }
  // True while a yield keeps this scope (or a child scope it waits for) suspended.
  bool IsSuspended() const { return resumeAt_ || pendingScope_; }
  // True while this scope reads a native object's property only to assign
  // it (`a.b = v` reads a.b first): a missing property is then no fault.
  bool ReadingForAssignment() const { return readingForAssignment_; }

  // A name's bit in a scope's name mask (one bit per atom mod 64).
  static uint64_t NameBit(int32_t atom) { return uint64_t{1} << (static_cast<uint32_t>(atom) & 63); }
  // Names, by interned atom or by name.
  VMValue* Lookup(int32_t atom) const;
  VMValue* Lookup(const std::string& name) const;
  // Lookup with a slot guess kept by the caller; also gives the owning scope.
  VMValue* LookupHinted(int32_t atom, int32_t& hint, VMScope** owner = nullptr) {
    const uint64_t bit = NameBit(atom);
    for (VMScope* s = OnlyBaseMayOwn(atom) ? base_ : this; s; s = s->parent.get()) {
      if (!(s->mask_ & bit)) continue;
      const auto h = static_cast<size_t>(hint);
      if (h < s->vars_.size() && s->vars_[h].atom == atom) {
        if (owner) *owner = s;
        return s->vars_[h].cell.get();
      }
      if (VMValue* cell = s->LookupSlot(atom, hint, owner)) return cell;
    }
    return nullptr;
  }
  // Lookup of an Ident node. The result is kept on the node and given again
  // while no scope's names have changed (a loop reading the same variables).
  __attribute__((always_inline)) VMValue* LookupNode(const ParserNode* node, VMScope** owner = nullptr) {
    // Kept from this scope while no names changed anywhere (a loop reading
    // the same variables), or kept from the base, which this lookup would
    // start at, while the base's own names did not change. Either way this
    // scope does not hold the name itself (a kept result is never an own
    // variable below the base).
    const bool kept = (node->lookup.from == serial_ && node->lookup.epoch == vmMemory.namesEpoch) ||
                      (node->lookup.owner == base_ && node->lookup.ownerVersion == base_->namesVersion_ &&
                       OnlyBaseMayOwn(node->atom));
    if (__builtin_expect(kScriptFastPaths && kept, 1)) {
      if (owner) *owner = node->lookup.owner;
      return node->lookup.slot->get();
    }
    const auto h = static_cast<size_t>(node->slotHint);
    if (h < vars_.size() && vars_[h].atom == node->atom) {
      // An own variable where it was last found (a call's parameters).
      if (owner) *owner = this;
      return vars_[h].cell.get();
    }
    return LookupAndKeep(node, owner);
  }
  // The scope of the chain whose own variables hold the name.
  VMScope* FindOwner(int32_t atom);
  // This scope's own variable, or none.
  VMValue* FindOwn(int32_t atom) const;
  // Stores a value by the assignment rules (copy, sharing, in-place change).
  VMValue* AssignVariable(int32_t atom, Val value);
  VMValue* AssignVariable(int32_t atom, Val value, int32_t& hint);
  VMValue* AssignVariable(const std::string& name, const Ref<VMValue>& value);
  // Puts the cell itself into this scope's own variables.
  void SetVariable(int32_t atom, Ref<VMValue> cell);
  // SetVariable for an own variable that holds a cell, with a guess of its
  // slot (a lookup's hint): a cell put there is no change of names.
  void ReplaceVariable(int32_t atom, int32_t hint, Ref<VMValue> cell) {
    const auto h = static_cast<size_t>(hint);
    if (h < vars_.size() && vars_[h].atom == atom && vars_[h].cell && cell) {
      vars_[h].cell = std::move(cell);
      return;
    }
    SetVariable(atom, std::move(cell));
  }
  void SetVariable(const std::string& name, Ref<VMValue> cell);
  // Puts the cell into the root of the chain unless the root has the name.
  void DefineGlobal(const std::string& name, Ref<VMValue> cell);
  // Binds a native function under a name in this scope.
  void DefineDelegate(const std::string& name, Ref<IVMDelegate> delegate);
  // Removes an own variable; false when there was none.
  bool RemoveVariable(int32_t atom);
  // Drops every own variable.
  void ClearVariables() {
    if (mask_) ClearSetVariables();  // no bit: nothing was ever set (a pending "arguments" sets its bit too)
  }
  // The own variables (name atom, cell), in the order they were made.
  struct Slot {
    int32_t atom;
    Ref<VMValue> cell;
  };
  const SmallVector<Slot, 4>& Variables() const {
    MaterializeArguments();
    return vars_;
  }
  // The own variables in ascending name order (code-unit order).
  std::vector<Slot> SortedVariables() const;

  // The syntax-error flag of the root of the chain.
  void SetSyntaxError();
  void ClearSyntaxError();
  bool HasSyntaxError() const;
  VMScope* Root();

  // The scope as a scope value (`this`).
  Ref<VMValue> ThisValue();

  // Evaluation (the interpreter's own entry points; see vm/VMEval.h for Val).
  Val Evaluate(const ParserNode* node);
  // Evaluate of an Ident node: its cell, or a new null variable of that name
  // in this scope when no scope of the chain holds it.
  __attribute__((always_inline)) Val EvalName(const ParserNode* node) {
    if (VMValue* cell = LookupNode(node)) return Val::Cell(Ref<VMValue>(cell));
    return MakeNullVariable(node);
  }
  // Evaluate, with a name looked up in place.
  __attribute__((always_inline)) Val EvalOperand(const ParserNode* node) {
    return node && node->type == NodeType::Ident ? EvalName(node) : Evaluate(node);
  }
  Val MakeNullVariable(const ParserNode* node);
  Val EvalAssignment(const ParserNode* node);
  // An assignment that stands as a statement (its value is not used).
  void ExecAssignment(const ParserNode* node);
  // A number stored as a statement into a number variable, without making
  // a value: i = i + 1 (or i - 1), where a cell that only the variable holds
  // takes the new number in place and a shared one is replaced, or
  // x = (arithmetic over plain numbers) into a cell that only x holds.
  // False, having changed nothing, for any other case.
  __attribute__((always_inline)) bool AssignInPlace(const ParserNode* n) {
    if (!kScriptFastPaths) return false;
    const uint8_t shape = n->shape.assign;
    VMScope* owner = nullptr;
    VMValue* cell;
    float x;
    if (shape & AssignShape::Step) {
      cell = LookupNode(n->first, &owner);
      if (!cell || cell->type != ValueKind::Number || !owner->parent || cell->isProtected) return false;
      const ParserNode* add = n->second;
      const float r = add->second->number;
      x = add->type == NodeType::Add ? cell->number + r : cell->number - r;
      if (cell->RefCount() != 1) {
        StepShared(owner, n->first, x);
        return true;
      }
    } else if (shape & AssignShape::Number) {
      if (!PeekNumber(n->second, x)) return false;
      cell = LookupNode(n->first, &owner);
      if (!cell || cell->type != ValueKind::Number || cell->RefCount() != 1 || !owner->parent || cell->isProtected)
        return false;
    } else {
      return false;
    }
    cell->BecomeNumber(x);
    return true;
  }
  // A step of a number cell that others hold too (an array element pushed
  // from the variable): the variable takes a new cell.
  static void StepShared(VMScope* owner, const ParserNode* name, float x);
  // s = s + t as a statement on a text only s holds: appends in place; false
  // when the shortcut does not apply (nothing done).
  bool AppendInPlace(const ParserNode* node);
  Val EvalReference(const ParserNode* node);
  Val EvalVarDeclaration(const ParserNode* node);
  Val EvalConditional(const ParserNode* node);
  Val EvalCall(const ParserNode* node, VMScope* argumentScope);
  Val EvalMemberAccess(const ParserNode* node, bool forAssignment);
  // a.push(x) as a statement; false, having done nothing, when the shortcut
  // does not apply.
  bool PushStatement(const ParserNode* node);
  Val EvalIndex(const ParserNode* node, VMScope* lookIn);
  Val EvalCast(const ParserNode* node);
  Val EvalHas(const ParserNode* node);
  Val EvalArrayLiteral(const ParserNode* node);
  Val EvalObjectLiteral(const ParserNode* node);
  Val EvalFunctionLiteral(const ParserNode* node);
  Val CallStringMethod(const VMValue& text, const ParserNode* callNode);
  // Runs a script function with this scope as the calling scope.
  Ref<VMValue> CallFunction(const VMValue& function, const VMArgs& arguments);
  // Calls a function (script or native) found by name along the parents.
  Ref<VMValue> CallByName(const std::string& name, const VMArgs& arguments);
  // Calls any callable value (function or delegate) from this scope.
  Ref<VMValue> CallValue(const VMValue& callee, const VMArgs& arguments);
  // The statement runner's echo to the script console.
  static void EchoToConsole(const Val& value);

  // The program that owns `statements`, kept alive while the scope lives;
  // none when a parent already keeps that same program alive.
  Ref<ScriptProgram> program;
  const ParserNode* statements = nullptr;
  Ref<VMScope> parent;

  void Trace(GcVisitor& visitor) override;
  void ClearRefs() override;

  static void* operator new(size_t size);
  static void operator delete(void* memory);
  ~VMScope() override;

 protected:
  void Destroy() override;

 private:
  VMScope() {}  // not defaulted: "new VMScope()" would zero the whole object first
  // Scopes come and go with every call and branch: a small one whose last
  // holder let go is kept made (holding nothing) for the next Init.
  // A scope with its holder counted in.
  static VMScope* Make() {
    VMMemory& memory = vmMemory;
    VMScope* scope;
    if (memory.spare.count == 0) {
      scope = new VMScope();
      scope->AddRef();
    } else {
      scope = memory.spare.list[--memory.spare.count];  // the spare list's hold passes on
      scope->Revive();
      scope->serial_ = scope->namesVersion_ = ++memory.scopeVersions;
    }
    scope->keeper_ = memory.keepers.current;
    if (scope->keeper_) scope->Recount();
    return scope;
  }
  // Counts the scope's size now to the owner that made it (a scope of the
  // game's own counts nothing).
  void Recount();
  // Gives back what it counted.
  void Uncount();
  // Lets go of everything the scope holds, leaving it as a new one.
  void Clear();
  // Drops the hold on a scope that a call or branch made and has finished
  // running. Not a release from inside another destruction, so a last hold
  // clears the scope at once instead of going through the release queue.
  static void LetGo(Ref<VMScope>&& scope) {
    VMScope* s = scope.Detach();
    if (--s->refs_ == 0) s->Destroy();
  }
  // A change of this scope's names (see VMMemory: lookup caches).
  void NamesChanged() {
    ++vmMemory.namesEpoch;
    namesVersion_ = ++vmMemory.scopeVersions;
  }
  // Which scope this is: a number no other scope had or will have, even one
  // made later at the same address (kept lookups name their scope by it).
  uint64_t serial_ = ++vmMemory.scopeVersions;
  // Changes with this scope's own names: a number no other scope or state
  // of this one had.
  uint64_t namesVersion_ = serial_;
  VMValue* LookupAndKeep(const ParserNode* node, VMScope** owner);
  // Per atom, how many scopes below the base of their chain own that name
  // (vmMemory.owners.counts; "arguments" counts as always owned). The base is
  // the scope just below the root (a compiled script's own scope), where
  // globals such as a recursive function's name live: when no deeper scope
  // owns a name, a lookup starts at the base instead of walking the whole
  // caller chain.
  static constexpr uint32_t kAlwaysOwned = uint32_t{1} << 30;
  static bool OnlyBaseMayOwn(int32_t atom) {
    if (!kScriptFastPaths) return false;
    const auto a = static_cast<uint32_t>(atom);
    return a >= vmMemory.owners.size || vmMemory.owners.counts[a] == 0;
  }
  __attribute__((always_inline)) void CountOwned(int32_t atom) {
    const auto a = static_cast<uint32_t>(atom);
    if (!counted_) return;
    if (a >= vmMemory.owners.size) GrowOwnerCounts(a);
    ++vmMemory.owners.counts[a];
  }
  static void GrowOwnerCounts(uint32_t atom);
  void UncountOwned(int32_t atom) {
    if (counted_) --vmMemory.owners.counts[static_cast<uint32_t>(atom)];
  }
  void UncountAll();
  void BuildIndex();
  void ClearSetVariables();
  // Beyond this many own variables a scope keeps a hash index.
  static constexpr size_t kIndexFrom = 8;
  // SetVariable for a call scope still being made: nothing can have looked
  // into it yet, so no kept lookup needs dropping.
  void BindParameter(int32_t atom, Ref<VMValue> cell) {
    const uint64_t bit = NameBit(atom);
    if ((mask_ & bit) || vars_.size() + 1 > kIndexFrom) {
      SetVariable(atom, std::move(cell));
      return;
    }
    mask_ |= bit;
    CountOwned(atom);
    vars_.push_back({atom, std::move(cell)});
  }
  int32_t SlotIndex(int32_t atom) const;
  // The searching part of LookupHinted for this one scope.
  VMValue* LookupSlot(int32_t atom, int32_t& hint, VMScope** owner);

  // Statements.
  Val RunStatements();
  Val RunList();
  enum class Flow { Next, End, Suspend };
  Flow ExecWhile(const ParserNode* node, Val& result);
  Flow ExecFor(const ParserNode* node, Val& result);
  Flow ExecForEach(const ParserNode* node, Val& result);
  // A for loop's third clause: one expression, its value unused.
  void ExecForStep(const ParserNode* e);
  // Runs the chosen statement list of an if.
  Val RunBranch(const ParserNode* list);
  // Runs a script function on the parameter cells of its arguments (taken
  // from `cells`). A call of this scope that a yield suspended is resumed
  // instead, whatever is called now: callers check ResumesCall() before
  // making the cells.
  Val CallScriptFunction(const VMValue& function, Ref<VMValue>* cells, size_t count);
  bool ResumesCall() const { return static_cast<bool>(pendingScope_); }
  // CallScriptFunction, not inlined.
  Val CallWithCells(const VMValue& function, Ref<VMValue>* cells, size_t count);
  // CallScriptFunction of a function whose body may run on a call frame.
  Val CallOnFrame(const VMFuncParts& parts, Ref<VMValue>* cells, size_t count);
  Val ResumeCall();
  // Binds the parameters of a fresh call scope.
  void BindPlainParameters(const VMFuncParts& parts, Ref<VMValue>* cells, size_t count);
  // The same, not inlined: a call frame's scope made after all.
  void BindFrameParameters(const VMFuncParts& parts, Ref<VMValue>* cells, size_t count);
  void BindParameters(const ParserNode* params, Ref<VMValue>* cells, size_t count);
  // Puts the call's "arguments" array into the variables if it is still pending.
  void MaterializeArguments() const {
    if (argumentsPending_) const_cast<VMScope*>(this)->MakeArgumentsArray();
  }
  void MakeArgumentsArray();
  void ExecDelete(const ParserNode* node);
  Val EvalBinary(const ParserNode* node);
  // A two-operand arithmetic operator's rule on operands already evaluated
  // in this scope.
  Val ApplyBinary(int32_t op, const Val& left, const Val& right);
  // The value of a side-effect-free number expression (the shapes of
  // PeekKind: literals, names and elements holding numbers, arithmetic over
  // them); false when it is anything else, having changed nothing.
  __attribute__((always_inline)) bool PeekNumber(const ParserNode* node, float& out) {
    if (!kScriptFastPaths || !node || !node->shape.peekFn) return false;
    // Its nodes pay as evaluated ones would.
    ScriptLimits::ChargeNodes(node->shape.peekNodes);
    const float x = node->shape.peekFn(*this, node);
    if (IsPeekMiss(x)) return false;
    out = x;
    return true;
  }
  // PeekNumber with a name and a literal under one of the commonest
  // operators (n < 2, n - 1) read here without a call: for an if's
  // condition and a call's argument, met once per call of a small function.
  __attribute__((always_inline)) bool PeekNumberHere(const ParserNode* node, float& out) {
    if (kScriptFastPaths && node && node->shape.peek == PeekKind::NameOpLiteral &&
        (node->type == NodeType::LessThan || node->type == NodeType::Subtract || node->type == NodeType::Add)) {
      const VMValue* cell = NumberCell(node->first);
      if (!cell) return false;
      ScriptLimits::ChargeNodes(3);
      const float r = node->second->number;
      out = node->type == NodeType::LessThan   ? (cell->number < r ? 1.0f : 0.0f)
            : node->type == NodeType::Subtract ? cell->number - r
                                               : cell->number + r;
      return true;
    }
    return PeekNumber(node, out);
  }
  // The cell a name means when it holds a number, else none.
  __attribute__((always_inline)) const VMValue* NumberCell(const ParserNode* name) {
    const VMValue* cell = LookupNode(name);
    return cell && cell->type == ValueKind::Number ? cell : nullptr;
  }
  // An operator (arithmetic, bitwise, order or negation) that may be peeked.
  static bool IsPeekOperator(const ParserNode* node) {
    return kScriptFastPaths && node &&
           (node->shape.peek == PeekKind::NameOpLiteral || node->shape.peek == PeekKind::Binary ||
            node->shape.peek == PeekKind::Negate);
  }
  // The peeks made for each operator and operand kind (ChoosePeekFn).
  friend struct ScriptPeek;
  // Calls run on a frame of slots (VMScopeFrame.cpp).
  friend struct ScriptFrames;
  Val EvalUnary(const ParserNode* node);
  Val EvalIncrement(const ParserNode* node);
  Val EvalEquality(const ParserNode* node);
  Val EvalStrictEquality(const ParserNode* node);
  Val EvalBoolAnd(const ParserNode* node);
  Val EvalBoolOr(const ParserNode* node);
  Ref<VMValue> CallScopeOverload(VMScope* target, int32_t overloadAtom, const Val& left, const Val* right,
                                 const char* missingMessage);

  // Fields a call touches first, then the cold ones: a call scope is made
  // and dropped on every call.
  // The program `statements` belong to (held here or by a parent).
  ScriptProgram* runs_ = nullptr;
  // The scope of the chain just below the root (this scope for the root and
  // for a child of the root).
  VMScope* base_ = this;
  // One bit per (atom mod 64) of the own variables: most scopes of a lookup
  // chain are passed over without looking at their slots.
  uint64_t mask_ = 0;
  const ParserNode* resumeAt_ = nullptr;
  Ref<VMScope> pendingScope_;
  // Made below the base: its names are in vmMemory.owners.counts.
  bool counted_ = false;
  bool argumentsPending_ = false;
  // After a bare yield: it has suspended once already.
  bool yieldMarker_ = false;
  bool syntaxError_ = false;
  bool readingForAssignment_ = false;
  // Set once any of the fields after argumentCells_ was used: a scope that
  // never used them (most call and branch scopes) is cleared without
  // touching their memory.
  bool coldUsed_ = false;
  SmallVector<Slot, 4> vars_;
  // A script call's argument cells. Its "arguments" array is made from them
  // only when something looks at that name (or at all variables): most
  // calls never do, and nobody can tell the difference.
  SmallVector<Ref<VMValue>, 4> argumentCells_;
  // Open-addressing index of slot numbers (-1 empty), kept for larger scopes.
  std::vector<int32_t> index_;
  // While a for loop's body is suspended: its three clause lists.
  const ParserNode* forClauses_[3] = {nullptr, nullptr, nullptr};
  // The scope's name (empty for every script the game compiles).
  std::string name_;
  // The owner it counts to, and what it counts now.
  uint32_t keeper_ = 0;
  int64_t countedBytes_ = 0;

 public:
  void SetName(std::string name) {
    coldUsed_ = true;
    name_ = std::move(name);
  }
};

// The cell a script function's parameter gets: a marked argument itself,
// else a copy. Scope calls and slot frames share it.
Ref<VMValue> ParameterCell(const Val& argument);

__attribute__((always_inline)) inline Ref<VMScope> VMScope::Init(VMScope* parent, const ParserNode* statements,
                                                                 ScriptProgram* program) {
  Ref<VMScope> scope = Ref<VMScope>::Adopt(Make());
  scope->parent = parent;
  if (parent && parent->parent) {
    scope->base_ = parent->base_;
    scope->counted_ = true;
  }
  scope->statements = statements;
  // Statements keep their own program alive while this scope can run them.
  ScriptProgram* runs = statements && statements->program ? statements->program : program;
  scope->runs_ = runs;
  if (!parent || parent->runs_ != runs) scope->program = runs;
  return scope;
}
