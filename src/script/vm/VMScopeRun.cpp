// Statement execution: the statement runner, loops, yield and resume,
// delete, variable declarations and assignment to names.
#include "platform/data/Numbers.h"
#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMConsole.h"
#include "script/vm/VMNames.h"
#include "script/vm/VMScope.h"

namespace {

bool IsArithmetic(int32_t type) {
  return (type >= NodeType::Negate && type <= NodeType::IntModulo) ||
         (type >= NodeType::BitwiseAnd && type <= NodeType::LessEqual);
}

bool IsBinaryOperator(int32_t type) {
  return (type >= NodeType::Add && type <= NodeType::IntModulo) ||
         (type >= NodeType::BitwiseAnd && type <= NodeType::LessEqual);
}

// An if's test of a number: true when it truncates to non-zero (NaN false).
bool NumberTruth(float x) { return x >= 1.0f || x <= -1.0f; }

// The statement list an if runs (none when that side is absent).
const ParserNode* ChosenBranch(const ParserNode* ifNode, bool truth) {
  const ParserNode* block = ifNode->second;
  return !block ? nullptr : truth ? block->first : block->second;
}

bool IsContinue(const Val& v) { return v.Type() == ValueKind::Special && v.Num() == -1.0f; }

// Loop conditions: no value, null or a number equal to 0 end the loop.
bool LoopGoesOn(const Val& c) {
  if (c.IsNoneOrNull()) return false;
  return !(c.Type() == ValueKind::Number && c.Num() == 0.0f);
}

// The cell a store keeps: a marked cell itself (mark cleared), else a copy.
Ref<VMValue> Prepare(const Val& v) {
  if (v.IsNone()) return VMValue::NewNull();
  if (v.IsImmediate()) return VMValue::FromNumber(v.Num());
  VMValue* cell = v.CellPtr();
  if (cell->isReference) {
    cell->isReference = false;
    return v.CellRef();
  }
  return cell->Copy();
}

}  // namespace

void CheckCellMutable(const VMValue* cell) {
  if (cell->isProtected && ScriptLimits::Current().protectRootNames)
    ScriptRuntimeError("Cannot change true, false, print or typeof from this script");
}

Ref<VMValue> VMScope::Run() { return RunInternal().ToCell(); }

Val VMScope::RunInternal() {
  ScriptRunFrame frame;
  Ref<VMScope> keepAlive(this);
  return RunStatements();
}

// Every loop turn, call and branch passes through here. Loops run their
// body's list through an inlined copy (no call, and the result stays in
// registers); the rest call RunStatements.
__attribute__((always_inline)) inline Val VMScope::RunList() {
  // Every run of a statement list is a point where dead cycles may be
  // collected: each call, branch and loop turn passes one, and a list
  // without them makes only so much garbage.
  VMHeap::MaybeCollect();
  const ParserNode* node = resumeAt_ ? resumeAt_ : statements;
  resumeAt_ = nullptr;
  if (!node || !node->first) return Val();
  for (; node; node = node->second) {
    ScriptLimits::CountStatement();
    const ParserNode* s = node->first;
    if (!s) continue;
    // Assignments first: the commonest statement, without the jump table.
    if (s->type == NodeType::Assignment) {
      if (!AssignInPlace(s)) ExecAssignment(s);
      continue;
    }
    switch (s->type) {
      case NodeType::ScopeVariable: EvalVarDeclaration(s); break;
      case NodeType::While:
      case NodeType::For:
      case NodeType::ForEach: {
        Val result;
        Flow flow = s->type == NodeType::While ? ExecWhile(s, result)
                    : s->type == NodeType::For ? ExecFor(s, result)
                                               : ExecForEach(s, result);
        if (flow == Flow::Suspend || pendingScope_) {
          resumeAt_ = node;
          return Val();
        }
        if (flow == Flow::End && !result.IsNoneOrNull()) return result;
        break;
      }
      case NodeType::If: {
        // A condition over plain numbers is peeked here: an if without
        // else that does not hold then costs no more than the peek.
        float number;
        Val result;
        if (!pendingScope_ && PeekNumberHere(s->first, number)) {
          const ParserNode* list = ChosenBranch(s, NumberTruth(number));
          if (!list) break;
          result = RunBranch(list);
        } else {
          result = EvalConditional(s);
        }
        if (pendingScope_) {
          resumeAt_ = node;
          return Val();
        }
        if (!result.IsNoneOrNull()) return result;
        break;
      }
      case NodeType::FuncCall: {
        Val result = EvalCall(s, nullptr);
        if (pendingScope_) {
          resumeAt_ = node;
          return Val();
        }
        EchoToConsole(result);
        break;
      }
      case NodeType::This: ExecDelete(s); break;
      case NodeType::ScopeAccessor: {
        if (node->type != NodeType::Return && PushStatement(s)) break;
        Val result = EvalMemberAccess(s, false);
        if (node->type == NodeType::Return) return result;
        break;
      }
      case NodeType::ScopeObject: EvalObjectLiteral(s); break;
      case NodeType::Return:
        // An operator result goes straight to its rule (the call in an
        // operand checks the stack itself; operator nesting is bounded by
        // the parser).
        if (s->first && IsBinaryOperator(s->first->type)) return EvalBinary(s->first);
        return Evaluate(s->first);
      case NodeType::Yield:
        if (s->first) {
          Val condition = Evaluate(s->first);
          if (condition.IsNone() || ToIntChecked(condition.Num()) == 0) {
            resumeAt_ = node;
            return Val();
          }
        } else if (!yieldMarker_) {
          yieldMarker_ = true;
          resumeAt_ = node;
          return Val();
        } else {
          yieldMarker_ = false;
        }
        break;
      case NodeType::Continue: return Val::Cell(VMValue::FromSpecial(-1));
      case NodeType::Break: return Val::Cell(VMValue::FromSpecial(0));
      default: {
        Val result = Evaluate(s);
        if (node->type == NodeType::Return) {
          if (node->number != 1.0f) EchoToConsole(result);
          return result;
        }
        if (node->type == NodeType::Yield) return result;
        EchoToConsole(result);
        break;
      }
    }
  }
  return Val();
}

// Kept on a cache line boundary, so that how the code around it falls does
// not slow it.
__attribute__((aligned(64))) Val VMScope::RunStatements() { return RunList(); }

VMScope::Flow VMScope::ExecWhile(const ParserNode* node, Val& result) {
  Ref<VMScope> body;
  if (pendingScope_) {
    // The turn a yield suspended goes on; then the loop, from its condition.
    body = pendingScope_;
    Val run = body->RunHeld();
    if (body->IsSuspended()) return Flow::Suspend;
    pendingScope_ = nullptr;
    if (run.IsNoneOrNull()) {
      body->ClearVariables();
    } else if (!IsContinue(run)) {
      result = run;
      return Flow::End;
    }
  } else {
    body = Init(this, node->second, program.get());
  }
  for (;;) {
    ScriptLimits::CountStatement();
    float number;
    if (body->PeekNumberHere(node->first, number)) {
      if (number == 0.0f) return Flow::Next;
    } else if (!LoopGoesOn(body->Evaluate(node->first))) {
      return Flow::Next;
    }
    // Reached from a statement list, so inside a run.
    Val run = body->RunList();
    if (body->IsSuspended()) {
      pendingScope_ = body;
      return Flow::Suspend;
    }
    if (run.IsNoneOrNull()) {
      body->ClearVariables();
      continue;
    }
    if (IsContinue(run)) continue;
    result = run;
    return Flow::End;
  }
}

VMScope::Flow VMScope::ExecFor(const ParserNode* node, Val& result) {
  Ref<VMScope> header;
  Ref<VMScope> body;
  Val run;
  bool resumed = false;
  const ParserNode** clauses = forClauses_;
  coldUsed_ = true;
  if (pendingScope_) {
    body = pendingScope_;
    header = body->parent;
    const ParserNode* saved[3] = {forClauses_[0], forClauses_[1], forClauses_[2]};
    run = body->RunHeld();
    if (body->IsSuspended()) return Flow::Suspend;
    forClauses_[0] = saved[0];
    forClauses_[1] = saved[1];
    forClauses_[2] = saved[2];
    pendingScope_ = nullptr;
    resumed = true;
  } else {
    header = Init(this, nullptr, program.get());
    body = Init(header.get(), node->second, program.get());
    int count = 0;
    for (const ParserNode* c = node->first; c; c = c->second) {
      if (count < 3) clauses[count] = c->first;
      ++count;
    }
    if (count != 3) ScriptRuntimeError("For loops require 3 expression lists separated by semi-colons");
    for (const ParserNode* e = clauses[0]; e; e = e->second) header->Evaluate(e->first);
  }
  // The clause lists of this loop, kept here while the body runs (a nested
  // for loop of this scope cannot run meanwhile: the body is another scope).
  const ParserNode* condition = clauses[1];
  const ParserNode* step = clauses[2];
  for (;;) {
    if (!resumed) {
      ScriptLimits::CountStatement();
      float number;
      const bool goesOn = condition && header->PeekNumberHere(condition->first, number)
                              ? number != 0.0f
                              : LoopGoesOn(condition ? header->Evaluate(condition->first) : Val());
      if (!goesOn) {
        forClauses_[0] = forClauses_[1] = forClauses_[2] = nullptr;
        return Flow::Next;
      }
      run = body->RunList();  // reached from a statement list, so inside a run
      if (body->IsSuspended()) {
        pendingScope_ = body;
        forClauses_[1] = condition;
        forClauses_[2] = step;
        return Flow::Suspend;
      }
    }
    resumed = false;
    if (run.IsNoneOrNull()) {
      body->ClearVariables();
      for (const ParserNode* e = step; e; e = e->second) header->ExecForStep(e->first);
      continue;
    }
    if (IsContinue(run)) continue;
    forClauses_[0] = forClauses_[1] = forClauses_[2] = nullptr;
    result = run;
    return Flow::End;
  }
}

void VMScope::ExecForStep(const ParserNode* e) {
  ScriptLimits::ChargeNode();
  if (kScriptFastPaths && e) {
    // An assignment as a statement would run it, its value unused.
    if (e->type == NodeType::Assignment) {
      if (!AssignInPlace(e)) ExecAssignment(e);
      return;
    }
    // i++ and the like on a plain number variable: the cell's number moves
    // in place, as the operator does to whatever holds the cell.
    const bool up = e->type == NodeType::PostIncrement || e->type == NodeType::PreIncrement;
    if ((up || e->type == NodeType::PostDecrement || e->type == NodeType::PreDecrement) && e->first &&
        e->first->type == NodeType::Ident) {
      VMValue* cell = LookupNode(e->first);
      if (cell && cell->type == ValueKind::Number && !cell->isProtected && !cell->Owner()) {
        cell->number = cell->number + (up ? 1.0f : -1.0f);
        return;
      }
    }
  }
  Evaluate(e);
}

VMScope::Flow VMScope::ExecForEach(const ParserNode* node, Val& result) {
  Ref<VMScope> loop = Init(this, node->second, program.get());
  const ParserNode* item = node->first;
  const ParserNode* name = item && item->type == NodeType::ForEachItem ? item->first : nullptr;
  Val collection = Evaluate(item && item->type == NodeType::ForEachItem ? item->second : nullptr);
  if (collection.Type() != ValueKind::Scope || !collection.CellPtr()->Scope())
    ScriptRuntimeError("Type given in foreach statement was not scope or array");
  const int32_t itemAtom = name && name->type == NodeType::Ident ? name->atom : VMAtoms::Intern(u"");
  // The variables as they are when the loop starts, in name order: sorting
  // compares names, paid by their lengths once per halving.
  VMScope* over = collection.CellPtr()->Scope();
  int64_t nameUnits = 0;
  for (const Slot& slot : over->Variables()) nameUnits += static_cast<int64_t>(VMAtoms::Text(slot.atom).size());
  const auto count = static_cast<int64_t>(over->Variables().size());
  int64_t halvings = 1;
  while ((int64_t{1} << halvings) < count) ++halvings;
  ScriptLimits::ChargeElements(count);
  ScriptLimits::ChargeWork(nameUnits * halvings);
  for (const Slot& slot : over->SortedVariables()) {
    ScriptLimits::CountStatement();
    loop->SetVariable(itemAtom, slot.cell);
    Val run = loop->RunHeld();
    if (run.IsNoneOrNull()) {
      loop->ClearVariables();
      continue;
    }
    if (IsContinue(run)) continue;
    result = run;
    return Flow::End;
  }
  return Flow::Next;
}

Val VMScope::EvalConditional(const ParserNode* node) {
  if (pendingScope_) {
    Ref<VMScope> branch = pendingScope_;
    Val run = branch->RunHeld();
    pendingScope_ = branch->IsSuspended() ? branch : nullptr;
    return run;
  }
  bool truth;
  float number;
  if (PeekNumber(node->first, number)) {
    truth = NumberTruth(number);
  } else {
    Val condition = Evaluate(node->first);
    const int32_t type = condition.Type();
    truth = type == ValueKind::Object || (type == ValueKind::Number && ToIntChecked(condition.Num()) != 0);
  }
  const ParserNode* list = ChosenBranch(node, truth);
  return list ? RunBranch(list) : Val();
}

Val VMScope::RunBranch(const ParserNode* list) {
  // A branch that only returns a literal, a name that exists or plain
  // arithmetic would leave its fresh scope untouched: give the value
  // without making the scope (the statement still counts).
  if (kScriptFastPaths && !list->second && list->first && list->first->type == NodeType::Return) {
    const ParserNode* e = list->first->first;
    if (e && (e->type == NodeType::Ident || e->type == NodeType::Float || IsArithmetic(e->type))) {
      ScriptLimits::CountStatement();
      float number;
      if (e->type == NodeType::Ident) {
        if (VMValue* cell = LookupNode(e)) return Val::Cell(Ref<VMValue>(cell));
      } else if (PeekNumber(e, number)) {
        return Val::Number(number);
      }
      ++vmMemory.run.remainingBudget;  // the branch's own run counts it
    }
  }
  Ref<VMScope> branch = Init(this, list, program.get());
  Val run = branch->RunHeld();
  if (branch->IsSuspended()) pendingScope_ = branch;
  LetGo(std::move(branch));
  return run;
}

void VMScope::ExecDelete(const ParserNode* node) {
  for (const ParserNode* n = node->first; n; n = n->second) {
    ScriptLimits::ChargeNode();
    if (!n->first || n->first->type != NodeType::Ident) continue;
    VMValue* cell = FindOwn(n->first->atom);
    if (!cell) continue;
    CheckCellMutable(cell);
    cell->Reset();
    RemoveVariable(n->first->atom);
  }
}

Val VMScope::EvalVarDeclaration(const ParserNode* node) {
  if (!node->first) ScriptRuntimeError("Error in assignment, no variable to assign");
  if (node->first->type != NodeType::Ident) return Val();
  Val value = Evaluate(node->second);
  Ref<VMValue> cell = value.IsNone() ? VMValue::NewNull() : value.ToCell();
  SetVariable(node->first->atom, cell);
  return Val::Cell(std::move(cell));
}

VMValue* VMScope::AssignVariable(const std::string& name, const Ref<VMValue>& value) {
  return AssignVariable(VMAtoms::InternUtf8(name), Val::Cell(value));
}

VMValue* VMScope::AssignVariable(int32_t atom, Val value) {
  int32_t hint = 0;
  return AssignVariable(atom, std::move(value), hint);
}

VMValue* VMScope::AssignVariable(int32_t atom, Val value, int32_t& hint) {
  VMScope* owner = nullptr;
  VMValue* existing = LookupHinted(atom, hint, &owner);
  // A number into a plain number cell that only this variable holds: the
  // cell takes the number in place (nobody could tell it from a new cell).
  if (kScriptFastPaths && existing && value.IsImmediate() && existing->type == ValueKind::Number &&
      existing->RefCount() == 1 && owner->parent && !existing->isProtected) {
    existing->BecomeNumber(value.Num());
    return existing;
  }
  if (!existing) {
    SetVariable(atom, Prepare(value));
    return nullptr;
  }
  const int32_t type = value.IsNone() ? ValueKind::Null : value.Type();
  if (type == ValueKind::Number || type == ValueKind::String) {
    CheckCellMutable(existing);
    const bool rootName = !owner->parent && VMNames::IsProtectedRootName(atom);
    // A cell that only this variable holds can take the new value in place:
    // nobody could tell it from a replacement, and numbers need no cell.
    if (kScriptFastPaths && existing->RefCount() == 1 && !rootName) {
      if (value.IsImmediate()) {
        existing->BecomeNumber(value.Num());
        return existing;
      }
      VMValue* source = value.CellPtr();
      if (!source->isReference) {
        // A plain number (read from no native object) needs only its number.
        if (source->type == ValueKind::Number && !source->Owner() && source->Member() < 0) {
          existing->BecomeNumber(source->number);
          return existing;
        }
        existing->TakeOver(*source);
        existing->SetOwner(source->Owner(), source->Member());
        existing->isReference = false;
        return existing;
      }
    }
    Ref<VMValue> keep(existing);
    Ref<VMValue> prepared = Prepare(value);
    if (rootName) prepared->isProtected = true;
    owner->ReplaceVariable(atom, hint, prepared);
    return existing;
  }
  if (existing->type == ValueKind::Delegate) ScriptRuntimeError("Cannot override delegated functions");
  CheckCellMutable(existing);
  if (value.IsNone()) {
    Ref<VMValue> null = VMValue::NewNull();
    existing->TakeOver(*null);
  } else {
    VMValue* source = value.CellPtr();
    source->isReference = false;
    existing->TakeOver(*source);
  }
  return existing;
}

void VMScope::StepShared(VMScope* owner, const ParserNode* name, float x) {
  owner->ReplaceVariable(name->atom, name->slotHint, VMValue::FromNumber(x));
}

void VMScope::ExecAssignment(const ParserNode* n) {
  const uint8_t shape = n->shape.assign;
  if (!kScriptFastPaths || !shape) {
    EvalAssignment(n);
    return;
  }
  const ParserNode* target = n->first;
  const ParserNode* add = n->second;
  // i = i + 1 (and i = i - 1) on a number variable: one lookup serves both
  // sides; the two cases of the number path below.
  if (shape & AssignShape::Step) {
    VMScope* owner = nullptr;
    VMValue* cell = LookupNode(target, &owner);
    if (cell && cell->type == ValueKind::Number && owner->parent && !cell->isProtected) {
      const float r = add->second->number;
      const float x = add->type == NodeType::Add ? cell->number + r : cell->number - r;
      if (cell->RefCount() == 1)
        cell->BecomeNumber(x);
      else
        owner->ReplaceVariable(target->atom, target->slotHint, VMValue::FromNumber(x));
      return;
    }
  }
  // A number computed from plain numbers is stored without a value cell. A
  // lone name or element is left to the full rule: its cell may carry the
  // reference mark.
  float number;
  if ((shape & AssignShape::Number) && PeekNumber(add, number)) {
    VMScope* owner = nullptr;
    VMValue* existing = LookupNode(target, &owner);
    // The in-place case of AssignVariable, without making a value first.
    if (existing && existing->type == ValueKind::Number && existing->RefCount() == 1 && owner->parent &&
        !existing->isProtected) {
      existing->BecomeNumber(number);
      return;
    }
    // A shared cell (an array element, a parameter's "arguments"): the
    // variable takes a new number cell, as AssignVariable would give it.
    if (existing && existing->RefCount() > 1 && owner->parent && !existing->isProtected) {
      owner->ReplaceVariable(target->atom, target->slotHint, VMValue::FromNumber(number));
      return;
    }
    AssignVariable(target->atom, Val::Number(number), target->slotHint);
    return;
  }
  if ((shape & AssignShape::Append) && AppendInPlace(n)) return;
  EvalAssignment(n);
}

bool VMScope::AppendInPlace(const ParserNode* n) {
  const ParserNode* target = n->first;
  const ParserNode* add = n->second;
  // s = s + t (and s += t) on a text that only this variable holds appends
  // in place: the same result as a new cell, without copying the text each
  // time. The right side must be a literal or a name, so that evaluating it
  // cannot change s meanwhile.
  if (target && add && target->type == NodeType::Ident && add->type == NodeType::Add && add->first &&
      add->first->type == NodeType::Ident && add->first->atom == target->atom && add->second) {
    const ParserNode* right = add->second;
    VMScope* owner = nullptr;
    VMValue* cell = LookupNode(target, &owner);
    if (cell && cell->type == ValueKind::String && cell->RefCount() == 1 && cell->TextObject() &&
        cell->TextObject()->RefCount() == 1 && !cell->isProtected) {
      std::u16string number;
      const std::u16string* more = nullptr;
      if (right->type == NodeType::String) {
        more = &right->Text();
      } else if (right->type == NodeType::Float) {
        number = NumberTextU16(right->number);
        more = &number;
      } else if (right->type == NodeType::Ident) {
        const VMValue* other = Lookup(right->atom);
        if (other && other->type == ValueKind::String) {
          number = other->Text();  // a copy: the name may be s itself
          more = &number;
        } else if (other && other->type == ValueKind::Number) {
          number = NumberTextU16(other->number);
          more = &number;
        }
      }
      if (more) {
        ScriptLimits::CheckTextLength(cell->TextObject()->Text().size() + more->size());
        ScriptLimits::BuildText(more->size());
        // Paid as the concatenation it stands for: what a run pays may not
        // hang on whether the text happened to be held elsewhere.
        ScriptLimits::ChargeWork(static_cast<int64_t>(cell->TextObject()->Text().size() + more->size()));
        cell->TextObject()->AppendInPlace(*more);
        // What a new cell would be: no owner, no reference mark.
        cell->SetOwner(nullptr, -1);
        cell->isReference = false;
        return true;
      }
    }
  }
  return false;
}

void VMScope::EchoToConsole(const Val& value) {
  switch (value.Type()) {
    case ValueKind::Number: VMConsole::Instance().AddNumber(value.Num()); break;
    case ValueKind::String: VMConsole::Instance().AddText(Ref<VMString>(value.CellPtr()->TextObject())); break;
    case ValueKind::Object: VMConsole::Instance().AddLine("{object}"); break;
    default: break;
  }
}
