// Calls that run on a frame of slots instead of a call scope.
//
// A call scope holds the callee's names, and under dynamic scoping the chain
// of everything the callee calls runs through it. A body that only branches,
// returns and evaluates literals, names, calls by name and two-operand
// arithmetic (ParserNode::frameBody) makes no names and hands its scope to
// nobody: as long as it calls only such functions, reads names that no scope
// or frame below the base owns, and meets only numbers under its operators,
// its call scope would hold nothing but the parameters, and a frame on the
// C++ stack holds them instead. At the first step that needs the scope (a
// callee of another kind, a name something below the base may own or that
// nothing holds, an operator on anything but numbers) the frame makes the
// scopes the call would have had by then (the call scope, a scope per if
// branch it is inside, the same for every frame it was called from) and goes
// on in them by the plain rules.
#include <new>
#include <type_traits>

#include "platform/data/Numbers.h"
#include "script/ScriptLimits.h"
#include "script/memory/VMHeap.h"
#include "script/vm/VMNames.h"
#include "script/vm/VMScope.h"

struct CallFrame;

// The scopes a call frame made after all: the call scope and the scope of
// each if branch it is inside.
struct FrameScopes {
  Ref<VMScope> scopes[kMaxFrameBranches + 1];
};

struct CallFrame {
  CallFrame() = default;
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  __attribute__((always_inline)) ~CallFrame() {
    if (counted)
      for (size_t i = 0; i < parts->named; ++i) --vmMemory.owners.counts[static_cast<uint32_t>(parts->atoms[i])];
    for (size_t i = 0; i < made; ++i) Slot(i).~Val();
    delete scopes;
  }
  Val& Slot(size_t i) { return std::launder(reinterpret_cast<Val*>(slots))[i]; }
  // Puts the next argument (or parameter) value in its slot.
  void Add(Val value) { new (slots + sizeof(Val) * made++) Val(std::move(value)); }
  VMScope* Current() const { return scopes->scopes[depth].get(); }

  Ref<VMFuncParts> parts;
  // The calling scope, or (when that call ran on a frame too) the calling frame.
  VMScope* parentScope = nullptr;
  CallFrame* parentFrame = nullptr;
  // The base of the chain: where names nobody below it owns are found.
  VMScope* base = nullptr;
  // The parameters' values, then the further arguments' (as the call
  // scope's "arguments" would hold them); a number stays a number until a
  // scope needs its cell. Only the first `made` are constructed.
  size_t made = 0;
  alignas(Val) unsigned char slots[sizeof(Val) * VMFuncParts::kMaxPlain];
  // The parameter names are counted as owned below the base, as a call
  // scope's are, until the scopes are made.
  bool counted = false;
  // How many if branches the body is inside, and their statement lists.
  int depth = 0;
  const ParserNode* branches[kMaxFrameBranches + 1];
  // None until the frame needs its scopes.
  FrameScopes* scopes = nullptr;
};

// The frame peeks (ParserNode::framePeekFn), one made per operator and
// operand kind.
struct FramePeek {
  struct Literal {
    static float Get(const Val*, const ParserNode* n) { return n->number; }
  };
  struct Param {
    static float Get(const Val* slots, const ParserNode* n) {
      const Val& v = slots[static_cast<size_t>(n->shape.frameSlot)];
      if (v.IsImmediate()) return v.Num();
      const VMValue* cell = v.CellPtr();
      return cell && cell->type == ValueKind::Number ? cell->number : PeekMiss();
    }
  };
  // Op 0: the node's own operator, applied by the general rule.
  template <int32_t Op, class L, class R>
  static float Binary(const void* slots, const ParserNode* n) {
    const Val* s = std::launder(reinterpret_cast<const Val*>(slots));
    const float l = L::Get(s, n->first);
    if (!std::is_same_v<L, Literal> && IsPeekMiss(l)) return l;
    const float r = R::Get(s, n->second);
    if (!std::is_same_v<R, Literal> && IsPeekMiss(r)) return r;
    return ScriptNumbers::Apply(Op ? Op : n->type, l, r);
  }
  template <int32_t Op, class L>
  static FramePeekFn ForRight(const ParserNode& n) {
    return n.second->type == NodeType::Float ? &Binary<Op, L, Literal> : &Binary<Op, L, Param>;
  }
  template <int32_t Op>
  static FramePeekFn ForOperands(const ParserNode& n) {
    return n.first->type == NodeType::Float ? ForRight<Op, Literal>(n) : ForRight<Op, Param>(n);
  }
  static FramePeekFn Choose(const ParserNode& n) {
    switch (n.type) {
      case NodeType::Add: return ForOperands<NodeType::Add>(n);
      case NodeType::Subtract: return ForOperands<NodeType::Subtract>(n);
      case NodeType::Multiply: return ForOperands<NodeType::Multiply>(n);
      case NodeType::LessThan: return ForOperands<NodeType::LessThan>(n);
      case NodeType::GreaterThan: return ForOperands<NodeType::GreaterThan>(n);
      case NodeType::LessEqual: return ForOperands<NodeType::LessEqual>(n);
      case NodeType::GreaterEqual: return ForOperands<NodeType::GreaterEqual>(n);
      default: return ForOperands<0>(n);
    }
  }
};

FramePeekFn ChooseFramePeekFn(const ParserNode& node) { return FramePeek::Choose(node); }

struct ScriptFrames {
  __attribute__((always_inline)) static Val Run(CallFrame& frame, const VMFuncParts& parts, size_t count);
  static VMScope* Materialize(CallFrame& frame);
  static Val RunList(CallFrame& frame, const ParserNode* list);
  __attribute__((always_inline)) static Val RunIf(CallFrame& frame, const ParserNode* node);
  __attribute__((always_inline)) static Val Eval(CallFrame& frame, const ParserNode* e) {
    if (__builtin_expect(frame.scopes != nullptr, 0)) return frame.Current()->Evaluate(e);
    switch (e->type) {
      case NodeType::Float: return Val::Number(e->number);
      case NodeType::Ident:
        if (e->shape.frameSlot >= 0) return frame.Slot(static_cast<size_t>(e->shape.frameSlot));
        return EvalName(frame, e);
      case NodeType::FuncCall: return Call(frame, e);
      default: {
        if (const FramePeekFn peek = e->shape.framePeekFn) {
          const float x = peek(frame.slots, e);
          if (!IsPeekMiss(x)) return Val::Number(x);
        }
        return EvalBinary(frame, e);
      }
    }
  }
  static Val EvalName(CallFrame& frame, const ParserNode* e);
  static Val EvalBinary(CallFrame& frame, const ParserNode* e);
  static Val Call(CallFrame& frame, const ParserNode* call);
  // A name looked up from the base: none when something below the base may
  // own it, or nothing holds it.
  __attribute__((always_inline)) static VMValue* LookupFromBase(const CallFrame& frame, const ParserNode* name) {
    const VMScope* base = frame.base;
    if (name->lookup.owner == base && name->lookup.ownerVersion == base->namesVersion_ &&
        VMScope::OnlyBaseMayOwn(name->atom))
      return name->lookup.slot->get();
    return SearchFromBase(frame, name);
  }
  static VMValue* SearchFromBase(const CallFrame& frame, const ParserNode* name);
  // EnterCall, inlined: every frame call passes here.
  __attribute__((always_inline)) static void EnterCall() {
    ScriptLimits::CheckStack();
    ScriptLimits::CountStatement();
    VMMemory::Run& run = vmMemory.run;
    if (__builtin_expect(run.callDepth + 1 > run.maxCallDepth, 0)) ScriptLimits::CallDepthExceeded();
    ++run.callDepth;
  }
};

namespace {

// A parameter's value: a marked cell itself (mark cleared), a copy of any
// other cell, a new null for no value; a number stays a number.
Val FrameParameter(Val argument) {
  if (argument.IsNone()) return Val::Cell(VMValue::NewNull());
  if (argument.IsImmediate()) return argument;
  VMValue* cell = argument.CellPtr();
  if (cell->isReference) {
    cell->isReference = false;
    return argument;
  }
  return Val::Cell(cell->Copy());
}

bool FrameIfTruth(const Val& condition) {
  if (condition.IsImmediate()) return condition.Num() >= 1.0f || condition.Num() <= -1.0f;
  const int32_t type = condition.Type();
  return type == ValueKind::Object || (type == ValueKind::Number && ToIntChecked(condition.Num()) != 0);
}

}  // namespace

Val VMScope::CallOnFrame(const VMFuncParts& parts, Ref<VMValue>* cells, size_t count) {
  CallFrame frame;
  frame.parentScope = this;
  frame.base = base_;
  for (size_t i = 0; i < count; ++i) frame.Add(Val::Cell(std::move(cells[i])));
  return ScriptFrames::Run(frame, parts, count);
}

__attribute__((always_inline)) inline Val ScriptFrames::Run(CallFrame& frame, const VMFuncParts& parts, size_t count) {
  EnterCall();
  struct Leave {
    ~Leave() { ScriptLimits::LeaveCall(); }
  } leave;
  frame.parts = const_cast<VMFuncParts*>(&parts);
  const size_t named = parts.named;
  for (size_t i = count; i < named; ++i) frame.Add(Val::Cell(VMValue::NewNull()));
  if (__builtin_expect(!vmMemory.owners.counts, 0))
    VMScope::GrowOwnerCounts(static_cast<uint32_t>(VMNames::Get().arguments));
  for (size_t i = 0; i < named; ++i) {
    const auto atom = static_cast<uint32_t>(parts.atoms[i]);
    if (__builtin_expect(atom >= vmMemory.owners.size, 0)) VMScope::GrowOwnerCounts(atom);
    ++vmMemory.owners.counts[atom];
  }
  frame.counted = true;
  VMHeap::MaybeCollect();
  Val run = RunList(frame, parts.body);
  if (frame.scopes) {
    // As a call scope ends: one that a yield keeps waits in the calling scope.
    const Ref<VMScope>& call = frame.scopes->scopes[0];
    if (call->IsSuspended()) call->parent->pendingScope_ = call;
  }
  return run;
}

VMScope* ScriptFrames::Materialize(CallFrame& frame) {
  if (frame.scopes) return frame.Current();
  VMScope* parent = frame.parentFrame ? Materialize(*frame.parentFrame) : frame.parentScope;
  const VMFuncParts& parts = *frame.parts;
  // The call scope counts the names from here on.
  for (size_t i = 0; i < parts.named; ++i) --vmMemory.owners.counts[static_cast<uint32_t>(parts.atoms[i])];
  frame.counted = false;
  auto* made = new FrameScopes;
  frame.scopes = made;
  Ref<VMScope> call = VMScope::Init(parent, parts.body, parts.program.get());
  Ref<VMValue> cells[VMFuncParts::kMaxPlain];
  for (size_t i = 0; i < frame.made; ++i) cells[i] = frame.Slot(i).ToCell();
  call->BindFrameParameters(parts, cells, frame.made);
  made->scopes[0] = std::move(call);
  for (int d = 1; d <= frame.depth; ++d) {
    VMScope* up = made->scopes[d - 1].get();
    made->scopes[d] = VMScope::Init(up, frame.branches[d], up->program.get());
  }
  return frame.Current();
}

Val ScriptFrames::RunList(CallFrame& frame, const ParserNode* list) {
  for (const ParserNode* node = list; node; node = node->second) {
    if (frame.scopes) {
      // The rest of the list runs in the scope that now stands for it.
      VMScope* scope = frame.Current();
      scope->resumeAt_ = node;
      return scope->RunStatements();
    }
    ScriptLimits::CountStatement();
    const ParserNode* s = node->first;
    // What the statement evaluates pays by its nodes (a call pays again).
    if (s->first) ScriptLimits::ChargeNodes(s->first->shape.frameNodes);
    if (s->type == NodeType::Return) return s->first ? Eval(frame, s->first) : Val();
    Val result = RunIf(frame, s);
    if (frame.scopes) {
      VMScope* scope = frame.Current();
      if (scope->pendingScope_) {
        scope->resumeAt_ = node;
        return Val();
      }
    }
    if (!result.IsNoneOrNull()) return result;
  }
  return Val();
}

__attribute__((always_inline)) inline Val ScriptFrames::RunIf(CallFrame& frame, const ParserNode* node) {
  const ParserNode* c = node->first;
  const float x = c->shape.framePeekFn ? c->shape.framePeekFn(frame.slots, c) : PeekMiss();
  const bool truth = !IsPeekMiss(x) ? x >= 1.0f || x <= -1.0f : FrameIfTruth(Eval(frame, c));
  const ParserNode* block = node->second;
  const ParserNode* list = !block ? nullptr : truth ? block->first : block->second;
  if (!list) return Val();
  if (frame.scopes) return frame.Current()->RunBranch(list);
  if (!list->second && list->first->type == NodeType::Return) {
    // A branch that only returns a literal or a parameter.
    const ParserNode* e = list->first->first;
    if (e && (e->type == NodeType::Float || (e->type == NodeType::Ident && e->shape.frameSlot >= 0))) {
      ScriptLimits::CountStatement();
      return Eval(frame, e);
    }
  }
  const int d = ++frame.depth;
  frame.branches[d] = list;
  Val run = RunList(frame, list);
  if (frame.scopes) {
    // As a branch scope ends: one that a yield keeps waits in the scope it
    // was run from.
    Ref<VMScope> branch = std::move(frame.scopes->scopes[d]);
    if (branch->IsSuspended()) frame.scopes->scopes[d - 1]->pendingScope_ = branch;
  }
  frame.depth = d - 1;
  return run;
}

VMValue* ScriptFrames::SearchFromBase(const CallFrame& frame, const ParserNode* name) {
  // A name something below the base may own is looked up along the chain.
  if (!VMScope::OnlyBaseMayOwn(name->atom)) return nullptr;
  VMScope* base = frame.base;
  VMScope* owner = nullptr;
  VMValue* cell = base->LookupHinted(name->atom, name->slotHint, &owner);
  if (cell && owner == base) {
    // Kept as a lookup from below the base keeps it (VMScope::LookupNode).
    name->lookup.from = 0;
    name->lookup.owner = base;
    name->lookup.ownerVersion = base->namesVersion_;
    name->lookup.slot = &base->vars_[static_cast<size_t>(name->slotHint)].cell;
  }
  return cell;
}

Val ScriptFrames::EvalName(CallFrame& frame, const ParserNode* e) {
  if (VMValue* cell = LookupFromBase(frame, e)) return Val::Cell(Ref<VMValue>(cell));
  return Materialize(frame)->EvalName(e);
}

Val ScriptFrames::EvalBinary(CallFrame& frame, const ParserNode* e) {
  // Operators nest only as deep as the parser allows; calls check the stack.
  const int32_t op = e->type;
  Val left = Eval(frame, e->first);
  Val right = Eval(frame, e->second);
  if (left.Type() == ValueKind::Number && right.Type() == ValueKind::Number)
    return Val::Number(ScriptNumbers::Apply(op, left.Num(), right.Num()));
  return Materialize(frame)->ApplyBinary(op, left, right);
}

Val ScriptFrames::Call(CallFrame& frame, const ParserNode* call) {
  const ParserNode* name = call->first;
  VMValue* found = name->shape.frameSlot >= 0 ? frame.Slot(static_cast<size_t>(name->shape.frameSlot)).CellPtr()
                                              : LookupFromBase(frame, name);
  // Another kind of callee gets the scope it would have been called from.
  const VMFuncParts* first = found && found->type == ValueKind::Func ? found->Func() : nullptr;
  if (!first || !first->frame) return Materialize(frame)->EvalCall(call, nullptr);
  Ref<VMValue> callee(found);  // held while the arguments run: one may replace the variable
  CallFrame next;
  const ParserNode* list = call->second;
  if (list && !list->second) {
    if (list->first) next.Add(Eval(frame, list->first));
  } else {
    for (const ParserNode* a = list; a; a = a->second) next.Add(a->first ? Eval(frame, a->first) : Val());
  }
  const size_t count = next.made;
  if (callee->type != ValueKind::Func) {
    // An argument stored another kind of value in the callee's variable.
    VMScope* scope = Materialize(frame);
    VMArgs cells;
    for (size_t i = 0; i < count; ++i) cells.push_back(next.Slot(i).ToCell());
    return Val::Cell(scope->CallValue(*callee, cells));
  }
  const VMFuncParts* parts = callee->Func();
  if (!frame.scopes && parts && parts->frame) {
    for (size_t i = 0; i < count; ++i) {
      Val& slot = next.Slot(i);
      if (!slot.IsImmediate()) slot = FrameParameter(std::move(slot));
    }
    next.parentFrame = &frame;
    next.base = frame.base;
    return Run(next, *parts, count);
  }
  VMScope* scope = Materialize(frame);
  if (scope->ResumesCall()) return scope->ResumeCall();
  Ref<VMValue> cells[VMFuncParts::kMaxPlain];
  for (size_t i = 0; i < count; ++i) cells[i] = ParameterCell(next.Slot(i));
  return scope->CallWithCells(*callee, cells, count);
}
