// Calls, member access, indexing, casts, membership, literals and the
// methods of texts.
#include <algorithm>
#include <functional>

#include "platform/data/Numbers.h"
#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMAtoms.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMNames.h"
#include "script/vm/VMScope.h"
#include "script/vm/VMTextSearch.h"
#include "script/memory/VMValueStack.h"

namespace {

// Keeps the call depth for one call.
class CallLevel {
 public:
  // The destructor gives the level back on each way out of the block, a fault that unwinds it
  // included. If EnterCall itself throws, the object was never built and LeaveCall does not run.
  CallLevel() { ScriptLimits::EnterCall(); }
  ~CallLevel() { ScriptLimits::LeaveCall(); }
  // A copy would leave the level a second time for a single enter.
  CallLevel(const CallLevel&) = delete;
  CallLevel& operator=(const CallLevel&) = delete;
};

// Evaluated arguments of a script call; a few held inline.
class ValList {
 public:
  size_t size() const { return size_; }
  // The first four values sit inline and the rest follow in more_, so index 5 reads more_[1].
  // There is no range check: callers compare with size() first.
  const Val& operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }
  void push_back(Val v) {
    if (size_ < kInline)
      inline_[size_] = std::move(v);
    else
      more_.push_back(std::move(v));
    ++size_;
  }

 private:
  static constexpr size_t kInline = 4;
  Val inline_[kInline];
  std::vector<Val> more_;
  size_t size_ = 0;
};

// A list is a chain of nodes: `first` is the expression, `second` the next link. Values stay as
// Val, so a plain number makes no cell until a parameter needs one.
void EvalList(VMScope& scope, const ParserNode* list, ValList& out) {
  for (const ParserNode* n = list; n; n = n->second) out.push_back(scope.Evaluate(n->first));
}

// Unlike EvalList this gives cells, and a variable's cell goes in uncopied. A native function or
// an array method thus receives the variable's own cell and not a copy of its value.
void EvalCells(VMScope& scope, const ParserNode* list, VMArgs& out) {
  for (const ParserNode* n = list; n; n = n->second) {
    // A name that exists gives its own cell.
    const ParserNode* e = n->first;
    VMValue* cell = e && e->type == NodeType::Ident ? scope.LookupNode(e) : nullptr;
    // The lookup above bypasses Evaluate, so the node is charged here.
    if (cell) ScriptLimits::ChargeNode();
    // A name that no scope holds goes through Evaluate, which makes a new null variable for it.
    out.push_back(cell ? Ref<VMValue>(cell) : scope.Evaluate(e).ToCell());
  }
}

// A call whose callee cell one of its arguments turned into something other
// than a script function: it is called (or refused) as what it is now.
Val CallChangedCallee(VMScope& scope, const VMValue& callee, const ValList& arguments) {
  // The arguments have already run and must not run again, so their values are only turned into
  // cells. CallValue then looks at the callee's present type: a delegate is invoked, a number or a
  // text ends in a fault.
  VMArgs cells;
  for (size_t i = 0; i < arguments.size(); ++i) cells.push_back(arguments[i].ToCell());
  return Val::Cell(scope.CallValue(callee, cells));
}

// Returns a reference, so a call without a callee node needs a text that outlives the function:
// the static empty one.
const std::u16string& CalleeName(const ParserNode* call) {
  static const std::u16string empty;
  return call && call->first ? call->first->Text() : empty;
}

}  // namespace

// Gives the callee a cell of its own unless the argument was marked as a reference. A missing
// value becomes a new null and a plain number gets a new cell, so neither can reach back to the
// caller.
Ref<VMValue> ParameterCell(const Val& argument) {
  if (argument.IsNone()) return VMValue::NewNull();
  if (argument.IsImmediate()) return VMValue::FromNumber(argument.Num());
  VMValue* cell = argument.CellPtr();
  if (cell->isReference) {
    // The mark serves for one passing: it is cleared here, so the next plain use of the same
    // variable as an argument is copied again.
    cell->isReference = false;
    return argument.CellRef();
  }
  return cell->Copy();
}

Val VMScope::EvalFunctionLiteral(const ParserNode* n) {
  // A function value is kept like a slot: a run past its allowance stops here.
  ScriptLimits::BuildSlots(1);
  // The function value is built from pointers to nodes of the syntax tree, so it is given a hold
  // on the program that owns them.
  return Val::Cell(VMValue::FromFunc(n->first, n->second, Ref<ScriptProgram>(n->program)));
}

// The callee is looked up from this scope, and the new call scope becomes its child; the arguments
// are evaluated in argumentScope when one is given. For `obj.f(x)`, f is found from obj while x is
// still the caller's x.
Val VMScope::EvalCall(const ParserNode* n, VMScope* argumentScope) {
  const ParserNode* name = n->first;
  // When the name is not found, Evaluate makes a null variable for it. Such a call therefore ends
  // in CallValue's "not a function" fault, not in the "not declared" one below.
  VMValue* found = name && name->type == NodeType::Ident ? LookupNode(name) : nullptr;
  // Held while the arguments run: one of them may replace the variable.
  Ref<VMValue> callee = found ? Ref<VMValue>(found) : Evaluate(name).ToCell();
  if (!callee) ScriptRuntimeError("Function not declared");
  VMScope& args = argumentScope ? *argumentScope : *this;
  // This is the type before the arguments run. It picks the path; the later checks read
  // callee->type afresh, because an argument may assign to that very cell.
  const int32_t type = callee->type;
  if (type == ValueKind::Func) {
    const ParserNode* list = n->second;
    if (!list || !list->second) {
      // None or one argument (most calls): no list to fill.
      // Arithmetic over numbers is peeked (no side effects, the same new
      // number), anything else evaluated: a lone name or element gives its
      // cell, which the parameter may share.
      const ParserNode* e = list ? list->first : nullptr;
      float number;
      Ref<VMValue> cell;
      // For f(n - 1) with n = 5 the peek yields 4 without making a value, and the new cell is
      // already the callee's own, so ParameterCell is not needed. A failed peek has changed
      // nothing, so the argument can still be evaluated in full below.
      if (IsPeekOperator(e) && args.PeekNumberHere(e, number)) {
        // Checked after the argument has been evaluated but before its cell is made: a resumed
        // call keeps the parameters it started with, and the value just computed is dropped.
        if (ResumesCall()) return ResumeCall();
        cell = VMValue::FromNumber(number);
      } else {
        Val argument = e ? args.Evaluate(e) : Val();
        // The argument may have stored another kind of value in the callee's cell.
        if (callee->type != ValueKind::Func) {
          ValList arguments;
          if (e) arguments.push_back(std::move(argument));
          return CallChangedCallee(*this, *callee, arguments);
        }
        // This has to come before ParameterCell, which would use up a reference mark for a call
        // that takes no new arguments.
        if (ResumesCall()) return ResumeCall();
        if (e) cell = ParameterCell(argument);
      }
      // The single cell is passed as an array of one. Without an argument the count is 0 and the
      // empty cell is not read.
      return CallScriptFunction(*callee, &cell, e ? 1 : 0);
    }
    ValList arguments;
    // All arguments are evaluated before the first is copied. A name is held as its cell until
    // then, so a later argument that changes that cell in place also changes what the earlier
    // parameter receives.
    EvalList(args, n->second, arguments);
    if (callee->type != ValueKind::Func) return CallChangedCallee(*this, *callee, arguments);
    if (ResumesCall()) return ResumeCall();
    SmallVector<Ref<VMValue>, 6> cells;
    for (size_t i = 0; i < arguments.size(); ++i) cells.push_back(ParameterCell(arguments[i]));
    return CallScriptFunction(*callee, cells.begin(), cells.size());
  }
  VMArgs arguments;
  EvalCells(args, n->second, arguments);
  // The type is checked after the arguments, which may have changed it.
  return Val::Cell(CallValue(*callee, arguments));
}

// The entry for callers that already have cells. They pass through ParameterCell as script
// arguments do, so a function called from native code cannot change the cells it was given unless
// they carry the reference mark.
Ref<VMValue> VMScope::CallFunction(const VMValue& function, const VMArgs& arguments) {
  // With a suspended call pending, both the function and the arguments given here are ignored.
  if (ResumesCall()) return ResumeCall().ToCell();
  SmallVector<Ref<VMValue>, 6> cells;
  for (size_t i = 0; i < arguments.size(); ++i) cells.push_back(ParameterCell(Val::Cell(arguments[i])));
  return CallScriptFunction(function, cells.begin(), cells.size()).ToCell();
}

Val VMScope::ResumeCall() {
  // A call from this scope was suspended: it continues, whatever is called now.
  Ref<VMScope> pending = pendingScope_;
  // RunHeld requires its caller to hold the scope. The local reference does that even if
  // pendingScope_ is changed during the run.
  Val run = pending->RunHeld();
  // A scope that yields again stays pending, so the next call from here resumes it once more.
  // Clearing it after a finished run lets the following call start a new function.
  if (!pending->IsSuspended()) pendingScope_ = nullptr;
  return run;
}

// Works only on a scope just made by Init: the slots are appended without a search and mask_ is
// overwritten, not merged. No kept lookup needs dropping, since nothing has looked into the scope
// yet. The cells are taken from the caller.
__attribute__((always_inline)) inline void VMScope::BindPlainParameters(const VMFuncParts& parts, Ref<VMValue>* cells,
                                                                        size_t count) {
  // Each parameter and its "arguments" element share one cell; "arguments"
  // is made when first looked at (see MaterializeArguments).
  const size_t named = parts.named;
  if (named > vars_.capacity()) vars_.reserve(named);
  // With 2 parameters and 3 arguments, two slots and three argument cells are made. With 3
  // parameters and 1 argument, the last two parameters get new null cells, which also appear in
  // "arguments".
  const size_t total = named > count ? named : count;
  if (total > argumentCells_.capacity()) argumentCells_.reserve(total);
  for (size_t i = 0; i < named; ++i) {
    // Detach moves the caller's hold into the variable slot without touching the count. The AddRef
    // below is the second hold, for the argument list; without it the cell would be released
    // twice.
    VMValue* cell = i < count ? cells[i].Detach() : VMValue::NewNull().Detach();
    vars_.push_back({parts.atoms[i], Ref<VMValue>::Adopt(cell)});
    cell->AddRef();
    argumentCells_.push_back(Ref<VMValue>::Adopt(cell));
  }
  // Surplus arguments have no name and can be reached through "arguments" alone.
  for (size_t i = named; i < count; ++i) argumentCells_.push_back(std::move(cells[i]));
  argumentsPending_ = true;
  // parts.mask must hold the bit of each parameter and of "arguments". A lookup passes over a
  // scope whose bit is missing, and ClearVariables does nothing when the mask is 0.
  mask_ = parts.mask;
  if (counted_) {
    // While the count table is empty, OnlyBaseMayOwn answers yes for any name, and a lookup of
    // "arguments" would start at the base and miss this scope's pending array. Growing the table
    // first prevents that.
    if (!vmMemory.owners.counts) GrowOwnerCounts(static_cast<uint32_t>(VMNames::Get().arguments));
    for (size_t i = 0; i < named; ++i) CountOwned(parts.atoms[i]);
  }
}

__attribute__((always_inline)) inline Val VMScope::CallScriptFunction(const VMValue& function, Ref<VMValue>* cells,
                                                                      size_t count) {
  // A call takes one of two routes. A function with a frame form runs on slots, provided the
  // argument count fits, this scope has a parent and a run is in progress; otherwise a full child
  // scope is made. Callers have already ruled out a pending call.
  const VMFuncParts* parts = function.Func();
  if (kScriptFastPaths && parts && parts->frame && count <= VMFuncParts::kMaxPlain && parent &&
      vmMemory.run.runDepth > 0)
    return CallOnFrame(*parts, cells, count);
  CallLevel level;
  // The new scope's parent is the calling scope, not the one where the function was written: this
  // is where dynamic scoping comes from.
  Ref<VMScope> call = Init(this, parts ? parts->body : nullptr, parts ? parts->program.get() : nullptr);
  if (parts && parts->plain)
    call->BindPlainParameters(*parts, cells, count);
  else
    call->BindParameters(parts ? parts->params : nullptr, cells, count);
  Val run = call->RunHeld();
  // The hold taken here must precede LetGo. It keeps the suspended scope with its variables alive;
  // otherwise LetGo would drop the last reference and clear it at once.
  if (call->IsSuspended()) pendingScope_ = call;
  LetGo(std::move(call));
  return run;
}

// CallScriptFunction is inline and defined in this source file, so code in other source files
// needs this ordinary function to reach it.
Val VMScope::CallWithCells(const VMValue& function, Ref<VMValue>* cells, size_t count) {
  return CallScriptFunction(function, cells, count);
}

void VMScope::BindFrameParameters(const VMFuncParts& parts, Ref<VMValue>* cells, size_t count) {
  BindPlainParameters(parts, cells, count);
}

void VMScope::BindParameters(const ParserNode* params, Ref<VMValue>* cells, size_t count) {
  // A parameter node may be empty. Such nodes are left out of the count here and skipped again
  // below, so they use up no argument.
  size_t parameters = 0;
  for (const ParserNode* p = params; p; p = p->second)
    if (p->first) ++parameters;
  const size_t total = std::max(parameters, count);
  // Each parameter bound pays as a node, so does each argument past them.
  ScriptLimits::ChargeNodes(static_cast<int64_t>(total));
  argumentCells_.reserve(total);
  const ParserNode* p = params;
  for (size_t i = 0; i < total; ++i) {
    Ref<VMValue> cell = i < count ? std::move(cells[i]) : VMValue::NewNull();
    while (p && !p->first) p = p->second;
    if (p) {
      // If two parameters have the same name, BindParameter finds the bit set and goes through
      // SetVariable. The later cell takes over the variable, while "arguments" keeps both.
      BindParameter(p->first->atom, cell);  // the parameter and its "arguments" element share one cell
      p = p->second;
    }
    argumentCells_.push_back(std::move(cell));
  }
  // "arguments" is made when first looked at (see MaterializeArguments).
  const int32_t argumentsAtom = VMNames::Get().arguments;
  // A set bit proves nothing by itself, as atoms that differ by a multiple of 64 share it.
  // SlotIndex settles whether a parameter really has this name.
  if ((mask_ & NameBit(argumentsAtom)) && SlotIndex(argumentsAtom) >= 0) {
    MakeArgumentsArray();  // a parameter named "arguments": the array replaces it, as it always did
  } else {
    argumentsPending_ = true;
    if (counted_ && !vmMemory.owners.counts) GrowOwnerCounts(static_cast<uint32_t>(argumentsAtom));
    // The bit is set although no slot exists yet: it makes a lookup of "arguments" stop here, and
    // makes ClearVariables see that there is something to drop.
    mask_ |= NameBit(argumentsAtom);
  }
}

// Sends a callee to its own kind of call: script functions through CallFunction, native ones
// directly. Any other type, null included, is a fault that names the type.
Ref<VMValue> VMScope::CallValue(const VMValue& callee, const VMArgs& arguments) {
  if (callee.type == ValueKind::Func) return CallFunction(callee, arguments);
  if (callee.type == ValueKind::Delegate) {
    if (!callee.Delegate()) ScriptRuntimeError("Internal delegate does not exist in context");
    CallLevel level;
    // Held for the length of the call, since the native code may run script that overwrites the
    // callee's cell.
    Ref<IVMDelegate> delegate(callee.Delegate());
    // The native function gets a child scope without statements as its context. What it defines
    // there stays out of the calling scope, while lookups still reach the caller's names.
    Ref<VMScope> call = Init(this, nullptr, nullptr);
    Ref<VMValue> result = delegate->Invoke(*call, arguments);
    ScriptLimits::PayNativeResult(result.get());
    return result;
  }
  ScriptRuntimeError(std::string("Variable is not a function. Type given was ") + TypeOfName(callee.type));
}

Ref<VMValue> VMScope::CallByName(const std::string& name, const VMArgs& arguments) {
  // Held like the callee in EvalCall. A missing name is a fault here and, unlike there, no null
  // variable is made.
  Ref<VMValue> callee(Lookup(name));
  if (!callee) ScriptRuntimeError("Call Error: Function " + name + " not declared");
  return CallValue(*callee, arguments);
}

bool VMScope::PushStatement(const ParserNode* n) {
  // a.push(x) as a statement on an array variable: what the method call
  // below does, without an argument list or a result.
  const ParserNode* member = n->second;
  // The tests up to the array lookup only read, so a false result leaves the caller free to
  // evaluate the statement the general way without repeating an effect.
  if (!kScriptFastPaths || !member || member->type != NodeType::FuncCall || !n->first ||
      n->first->type != NodeType::Ident)
    return false;
  const ParserNode* callee = member->first;
  const ParserNode* list = member->second;
  // Exactly one argument: the list exists, has an expression and has no second link.
  if (!callee || callee->type != NodeType::Ident || !list || list->second || !list->first ||
      callee->atom != VMValueStack::PushAtom())
    return false;
  VMValue* found = LookupNode(n->first);
  if (!found || found->type != ValueKind::Array || !found->Array()) return false;
  // Both are held because the argument may assign to the array variable. The push then still goes
  // to the array found before the argument ran.
  Ref<VMValue> cell(found);
  Ref<VMValueStack> array(found->Array());
  const ParserNode* e = list->first;
  VMValue* argument = e->type == NodeType::Ident ? LookupNode(e) : nullptr;
  // A name pushes its own cell, so variable and element share it. After a.push(i), the statement i
  // = i + 1 sees more than one holder and gives i a new cell (StepShared), leaving the element as
  // it was.
  array->Push(argument ? Ref<VMValue>(argument) : Evaluate(e).ToCell());
  return true;
}

// Chooses by the type of the left side: scopes offer their own variables, arrays and native
// objects answer for themselves, and texts have a length and methods. forAssignment is set when
// the member is about to be written, so that a missing one is not a fault.
Val VMScope::EvalMemberAccess(const ParserNode* n, bool forAssignment) {
  const ParserNode* member = n->second;
  // A method of an array variable (a.push(x)): the array is called without
  // the general walk below, which would come to the same call.
  if (kScriptFastPaths && member && member->type == NodeType::FuncCall && member->first &&
      member->first->type == NodeType::Ident && n->first && n->first->type == NodeType::Ident) {
    VMValue* found = LookupNode(n->first);
    if (found && found->type == ValueKind::Array && found->Array()) {
      ScriptLimits::CountStatement();
      Ref<VMValue> cell(found);
      Ref<VMValueStack> array(found->Array());
      VMArgs arguments;
      EvalCells(*this, member->second, arguments);
      return Val::Cell(array->CallMember(member->first->atom, arguments));
    }
  }
  // Plain `this` hands the whole member expression to the parent scope, so the names within it,
  // call arguments included, are looked up from there. A root scope has no parent and gives null.
  if (n->first && n->first->type == NodeType::This && !n->first->first) {
    if (!parent) return Val::Cell(VMValue::NewNull());
    Ref<VMScope> up = parent;
    return up->Evaluate(member);
  }
  Val object = EvalOperand(n->first);
  if (object.IsNoneOrNull()) ScriptRuntimeError("Can't access scope with null object");
  const int32_t type = object.Type();
  if (type == ValueKind::Scope) {
    // Held because a member call or an index expression can overwrite the variable that led to
    // this scope.
    Ref<VMScope> scope(object.CellPtr()->Scope());
    if (!scope) ScriptRuntimeError("Scope found does not exist, this is likely due to a non-existant variable");
    if (!member) ScriptRuntimeError("Can't access scope without identifier");
    switch (member->type) {
      case NodeType::Ident: {
        // FindOwn and not Lookup: an object's parent is the scope it was made in, and a search
        // along the chain would show outer variables as if they were members.
        if (VMValue* cell = scope->FindOwn(member->atom)) return Val::Cell(Ref<VMValue>(cell));
        if (!forAssignment)
          ScriptRuntimeError("Variable '" + VMAtoms::Utf8(member->atom) + "' does not exist in scope");
        Ref<VMValue> null = VMValue::NewNull();
        // The assignment needs a cell to write to, so the missing member is created as null and
        // that same cell is returned.
        scope->SetVariable(member->atom, null);
        return Val::Cell(std::move(null));
      }
      case NodeType::FuncCall: return scope->EvalCall(member, this);
      // The container is looked up in the object, the index in this scope: in obj.list[i], i is
      // the caller's variable.
      case NodeType::ArrayAccessor: return EvalIndex(member, scope.get());
      default: ScriptRuntimeError("Can't access scope without identifier");
    }
  }
  if (type == ValueKind::Object || type == ValueKind::Array) {
    VMValue* cell = object.CellPtr();
    // An array is its own interface; other objects are asked for theirs.
    VMValueStack* array = cell->Array();
    IVMObjectInterface* target = array ? nullptr : cell->ObjectInterface();
    if (!array && !target) ScriptRuntimeError("Internal object does not know how to interface with DazuV");
    if (member && member->type == NodeType::Ident) {
      Ref<VMValue> result;
      if (array) {
        result = array->GetMember(member->atom);
      } else {
        // The flag is put back by a destructor so that a fault in Get cannot leave it set. Saving
        // the earlier value also keeps nested reads right, as a property may run script that reads
        // through this scope again.
        struct Restore {
          bool& flag;
          bool was;
          ~Restore() { flag = was; }
        } restore{readingForAssignment_, readingForAssignment_};
        readingForAssignment_ = forAssignment;
        // A property is a call of the object's: paid as one, and by the text it gives.
        ScriptLimits::CountStatement();
        result = target->Get(*this, VMAtoms::Utf8(member->atom));
        ScriptLimits::PayNativeResult(result.get());
      }
      if (result) {
        result->SetOwner(cell->Object(), member->atom);
      }
      return Val::Cell(std::move(result));
    }
    if (member && member->type == NodeType::FuncCall) {
      // Held before the arguments run: one of them may store a new value
      // in the variable and drop the object being called.
      ScriptLimits::CountStatement();
      Ref<VMRefCounted> keep(cell->Object());
      VMArgs arguments;
      EvalCells(*this, member->second, arguments);
      if (array) {
        const ParserNode* callee = member->first;
        // An Ident already carries its atom. For any other callee node the text is interned to get
        // one.
        const int32_t atom =
            callee && callee->type == NodeType::Ident ? callee->atom : VMAtoms::Intern(CalleeName(member));
        return Val::Cell(array->CallMember(atom, arguments));
      }
      ScriptLimits::PayNativeCall(arguments);
      Ref<VMValue> result = target->Call(*this, Utf16ToUtf8(CalleeName(member)), arguments);
      ScriptLimits::PayNativeResult(result.get());
      return Val::Cell(std::move(result));
    }
    ScriptRuntimeError("Internal object does not know how to interface with DazuV this way");
  }
  if (type == ValueKind::String) {
    if (member && member->type == NodeType::Ident) {
      // The length counts UTF-16 code units, so a character outside the basic plane counts as 2.
      // Other property names give null instead of a fault.
      if (member->atom == VMNames::Get().length)
        return Val::Number(static_cast<float>(object.CellPtr()->Text().size()));
      return Val::Cell(VMValue::NewNull());
    }
    if (member && member->type == NodeType::FuncCall) return CallStringMethod(*object.CellPtr(), member);
    return Val();
  }
  ScriptRuntimeError(std::string("Scope access can only happen in scopes, given type was ") + ValueTypeName(type));
}

// lookIn applies to the container alone; the index is evaluated in this scope, after the
// container.
Val VMScope::EvalIndex(const ParserNode* n, VMScope* lookIn) {
  Val container = (lookIn ? lookIn : this)->Evaluate(n->first);
  if (container.IsNoneOrNull()) ScriptRuntimeError("Can't access array with null object");
  const int32_t type = container.Type();
  if (type == ValueKind::Scope) {
    Val index = Evaluate(n->second);
    int32_t key;
    if (index.Type() == ValueKind::String) {
      // Hashed and, when new, copied: paid by its length.
      const std::u16string& text = index.CellPtr()->Text();
      ScriptLimits::ChargeWork(static_cast<int64_t>(text.size()));
      key = VMAtoms::InternKey(text);
    } else if (index.Type() == ValueKind::Number) {
      // A number key is truncated and then used as text, so s[1.9], s[1] and s["1"] all mean the
      // same member.
      key = VMAtoms::InternKey(Utf8ToUtf16(std::to_string(ToIntChecked(index.Num()))));
    } else {
      ScriptRuntimeError(std::string("Array keys can only be strings. Type '") + ValueTypeName(index.Type()) +
                         "' is invalid.");
    }
    Ref<VMScope> scope(container.CellPtr()->Scope());
    if (!scope) ScriptRuntimeError("Scope found does not exist, this is likely due to a non-existant variable");
    // Unlike access with a dot, reading a missing key is no fault: it adds a null member to the
    // scope. That is why a slot is paid for on this path.
    if (VMValue* cell = scope->FindOwn(key)) return Val::Cell(Ref<VMValue>(cell));
    ScriptLimits::BuildSlots(1);
    Ref<VMValue> null = VMValue::NewNull();
    scope->SetVariable(key, null);
    return Val::Cell(std::move(null));
  }
  if (type == ValueKind::Array) {
    Val index = Evaluate(n->second);
    if (index.Type() != ValueKind::Number) ScriptRuntimeError("Array cannot be accessed with strings");
    // Fetched after the index has been evaluated, so an index expression that lengthens or
    // shortens the array is taken into account in the bounds check.
    VMValueStack* array = container.CellPtr()->Array();
    const int32_t at = ToIntChecked(index.Num());
    const size_t length = array ? array->Length() : 0;
    // Valid positions run from 0 to length - 1 after truncation: a[1.9] is element 1. A value
    // without an array has length 0, so any index into it faults.
    if (at < 0 || static_cast<size_t>(at) >= length)
      ScriptRuntimeError("Array out of index error, size(" + std::to_string(length) + "), index(" + std::to_string(at) +
                         ")");
    // The element's own cell is returned, not a copy, so a change made through it shows in the
    // array.
    return Val::Cell(array->elements[static_cast<size_t>(at)]);
  }
  ScriptRuntimeError("Array accessors currently do not support any type except scopes");
}

Val VMScope::EvalCast(const ParserNode* n) {
  Val value = Evaluate(n->first);
  Val typeName = Evaluate(n->second);
  if (typeName.Type() != ValueKind::String) ScriptRuntimeError("Type to cast to must be in string form");
  const int32_t type = value.Type();
  // Scopes, arrays, functions and the like give no value. This comes before the type name is
  // examined, so an unknown name raises a fault only for texts, numbers and null.
  if (type != ValueKind::String && type != ValueKind::Number && type != ValueKind::Null) return Val();
  const std::u16string& name = typeName.CellPtr()->Text();
  enum { kText, kInt, kFloat, kBool, kNull } target;
  if (name == u"str" || name == u"string")
    target = kText;
  else if (name == u"int" || name == u"integer")
    target = kInt;
  else if (name == u"float" || name == u"number")
    target = kFloat;
  else if (name == u"bool" || name == u"boolean")
    target = kBool;
  else if (name == u"nil" || name == u"null")
    target = kNull;
  else
    ScriptRuntimeError("Cannot cast to type '" + Utf16ToUtf8(name) + "', type is unknown");
  if (target == kNull) return Val::Cell(VMValue::NewNull());
  // The sum is made in double on purpose: in float, the largest value below 0.5 plus 0.5 rounds up
  // to 1 and would wrongly count as true.
  auto boolRule = [](float x) {
    // Adds 0.5 and truncates: 1 from 0.5 up, 0 below (negative results included).
    return Val::Number(ToIntChecked(static_cast<double>(x) + 0.5) >= 1 ? 1.0f : 0.0f);
  };
  // Null becomes the empty text, or 0 for int, float and bool alike.
  if (type == ValueKind::Null) {
    if (target == kText) return Val::Cell(VMValue::FromText(std::u16string()));
    return Val::Number(0);
  }
  if (type == ValueKind::String) {
    const VMValue* cell = value.CellPtr();
    // The number conversions read the text and pay by its length. A cast to text reads nothing:
    // the new cell shares the same text object.
    if (target != kText) ScriptLimits::ChargeWork(static_cast<int64_t>(cell->Text().size()));
    switch (target) {
      case kText: return Val::Cell(VMValue::FromText(Ref<VMString>(cell->TextObject())));
      case kInt: return Val::Number(static_cast<float>(LeadingInteger(cell->Text())));
      case kFloat: return Val::Number(VMValueToFloat(cell));
      // The number read from the text decides, not whether the text is empty.
      default: return boolRule(VMValueToFloat(cell));
    }
  }
  const float x = value.Num();
  switch (target) {
    case kText: return Val::Cell(VMValue::FromText(NumberTextU16(x)));
    // Truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2.
    case kInt: return Val::Number(static_cast<float>(ToIntChecked(x)));
    case kFloat: return Val::Number(x);
    default: return boolRule(x);
  }
}

Val VMScope::EvalHas(const ParserNode* n) {
  Val left = Evaluate(n->first);
  Val key = Evaluate(n->second);
  if (left.Type() != ValueKind::Scope) ScriptRuntimeError("Cannot check non-scope values if they have a property");
  // A plain pointer is enough: both operands have been evaluated, no script runs from here on, and
  // `left` holds the cell.
  VMScope* scope = left.CellPtr()->Scope();
  if (!scope) ScriptRuntimeError("Given scope is null");
  std::u16string number;
  const std::u16string* text = &number;
  if (key.Type() == ValueKind::String)
    text = &key.CellPtr()->Text();
  else if (key.Type() == ValueKind::Number)
    number = NumberTextU16(key.Num());
  else
    ScriptRuntimeError("Cannot check a non-float or non-string value if they are in a scope");
  ScriptLimits::ChargeWork(static_cast<int64_t>(text->size()));
  // Find only looks the text up and adds no atom. A text without an atom cannot be the name of a
  // variable, so a negative result already means no.
  const int32_t atom = VMAtoms::Find(*text);
  // Parents are not searched, and a member that holds null still counts as present.
  return Val::Number(atom >= 0 && scope->FindOwn(atom) ? 1.0f : 0.0f);
}

Val VMScope::EvalArrayLiteral(const ParserNode* n) {
  // The array made pays as an element, an empty one too.
  ScriptLimits::ChargeElements(1);
  std::vector<Ref<VMValue>> cells;
  for (const ParserNode* e = n->first; e; e = e->second) {
    cells.push_back(Evaluate(e->first).ToCell());
    // Checked and paid element by element, so a literal that is too long stops while it is being
    // built and not after.
    ScriptLimits::CheckArrayLength(cells.size());
    ScriptLimits::BuildSlots(1);
    ScriptLimits::ChargeElements(1);
  }
  return Val::Cell(VMValue::FromArray(std::move(cells)));
}

Val VMScope::EvalObjectLiteral(const ParserNode* n) {
  // The scope made pays as an element, an empty one too.
  ScriptLimits::ChargeElements(1);
  // The object is a child scope without statements. Member expressions are evaluated inside it, so
  // they see the members made before them first and then the names of the enclosing scopes.
  Ref<VMScope> object = Init(this, nullptr, nullptr);
  for (const ParserNode* m = n->first; m; m = m->second) {
    // Each member is made like an array's element, and paid for alike.
    ScriptLimits::BuildSlots(1);
    ScriptLimits::ChargeElements(1);
    // The value is dropped; what matters is the variable the expression leaves in the object's
    // scope.
    object->Evaluate(m->first);
  }
  return Val::Cell(object->ThisValue());
}

Val VMScope::CallStringMethod(const VMValue& textValue, const ParserNode* call) {
  ScriptLimits::CountStatement();
  // Held, not copied: an argument may store another text in the cell.
  static const std::u16string empty;
  const Ref<VMString> held(textValue.TextObject());
  // A text value without a text object is treated as the empty text.
  const std::u16string& text = held ? held->Text() : empty;
  const std::u16string& name = CalleeName(call);
  ValList args;
  // Arguments are evaluated before the name is matched, so their effects happen even for a method
  // that does not exist.
  EvalList(*this, call->second, args);
  // Each method reads at most the text and its text argument.
  ScriptLimits::ChargeWork(static_cast<int64_t>(text.size()) +
                           (args.size() > 0 && args[0].Type() == ValueKind::String
                                ? static_cast<int64_t>(args[0].CellPtr()->Text().size())
                                : 0));
  auto isText = [&](size_t i) { return i < args.size() && args[i].Type() == ValueKind::String; };
  // Call this only after isText(i) has held; it checks neither the count nor the type.
  auto argText = [&](size_t i) -> const std::u16string& { return args[i].CellPtr()->Text(); };
  auto flag = [](bool b) { return Val::Number(b ? 1.0f : 0.0f); };
  if (name == u"compare") {
    if (args.size() != 1 || !isText(0)) ScriptRuntimeError("Cannot compare non-string value");
    const std::u16string& other = argText(0);
    // Gives the difference of the first unequal code units, else of the lengths: "abc" against
    // "abd" is -1, "ab" against "abcd" is -2. The sizes are made signed first, since an unsigned
    // difference would wrap around.
    const size_t common = std::min(text.size(), other.size());
    for (size_t i = 0; i < common; ++i)
      if (text[i] != other[i]) return Val::Number(static_cast<float>(int32_t{text[i]} - int32_t{other[i]}));
    return Val::Number(static_cast<float>(static_cast<int64_t>(text.size()) - static_cast<int64_t>(other.size())));
  }
  if (name == u"contains") {
    if (args.size() != 1 || !isText(0)) ScriptRuntimeError("Cannot check if non-string value is in string");
    return flag(TextSearcher(argText(0)).Find(text) != std::u16string::npos);
  }
  if (name == u"endsWith") {
    if (args.size() != 1 || !isText(0)) ScriptRuntimeError("Cannot check if string ends with non-string value");
    const std::u16string& end = argText(0);
    // The size test must come first: with a longer ending the subtraction would wrap and compare
    // would throw.
    return flag(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0);
  }
  if (name == u"startsWith") {
    if (args.size() != 1 || !isText(0)) ScriptRuntimeError("Cannot check if string starts with non-string value");
    // compare cuts its range to the text's end, so a text shorter than the argument simply
    // compares unequal.
    return flag(text.compare(0, argText(0).size(), argText(0)) == 0 && text.size() >= argText(0).size());
  }
  if (name == u"find" || name == u"findLast") {
    const bool last = name == u"findLast";
    const bool ok =
        (args.size() == 1 && isText(0)) || (args.size() == 2 && isText(0) && args[1].Type() == ValueKind::Number);
    if (!ok)
      ScriptRuntimeError(last ? "String method findLast cannot except values other than a string and integer"
                              : "String method find cannot except values other than a string and integer");
    size_t found;
    const TextSearcher search(argText(0));
    if (!last) {
      // A negative start counts as 0. A start beyond the end finds nothing, while one equal to the
      // length is still searched.
      const int64_t start = args.size() == 2 ? std::max<int64_t>(0, ToIntChecked(args[1].Num())) : 0;
      found = static_cast<size_t>(start) > text.size() ? std::u16string::npos
                                                       : search.Find(text, static_cast<size_t>(start));
    } else if (args.size() == 2) {
      const int32_t before = ToIntChecked(args[1].Num());
      found = before < 0 ? std::u16string::npos : search.FindLast(text, static_cast<size_t>(before));
    } else {
      found = search.FindLast(text);
    }
    // Positions are code units from 0, with -1 for not found. A float holds them exactly up to
    // 16777216.
    return Val::Number(found == std::u16string::npos ? -1.0f : static_cast<float>(found));
  }
  if (name == u"join") {
    if (args.size() != 1 || args[0].Type() != ValueKind::Array)
      ScriptRuntimeError("String method join cannot except anything but an array");
    VMValueStack* array = args[0].CellPtr()->Array();
    std::u16string joined;
    // The text itself is the separator: ", ".join([1, 2]) gives "1, 2". It goes before each
    // element but the first, and an empty or absent array gives the empty text.
    for (size_t i = 0; array && i < array->Length(); ++i) {
      const size_t before = joined.size();
      if (i > 0) joined += text;
      joined += VMValueToText(array->elements[i].get());
      ScriptLimits::CheckTextLength(joined.size());
      // Only what this round added is paid for, separator included, whereas the limit above is
      // tested against the whole text so far.
      ScriptLimits::BuildText(joined.size() - before);
      ScriptLimits::ChargeElements(1);
      ScriptLimits::ChargeWork(static_cast<int64_t>(joined.size() - before));
    }
    return Val::Cell(VMValue::FromText(std::move(joined)));
  }
  if (name == u"split") {
    if (args.size() != 1 || !isText(0)) ScriptRuntimeError("String method split cannot except anything but a string");
    const std::u16string& separator = argText(0);
    std::vector<Ref<VMValue>> pieces;
    // Each piece is checked before it is made: one text can split into
    // more pieces than an array may hold.
    const auto add = [&pieces](std::u16string piece) {
      ScriptLimits::CheckArrayLength(pieces.size() + 1);
      ScriptLimits::BuildSlots(1);
      ScriptLimits::BuildText(piece.size());
      ScriptLimits::ChargeElements(1);
      pieces.push_back(VMValue::FromText(std::move(piece)));
    };
    if (separator.empty()) {
      // An empty separator gives one piece per code unit, so a surrogate pair comes apart into two
      // pieces and an empty text gives an empty array.
      for (char16_t c : text) add(std::u16string(1, c));
    } else {
      size_t start = 0;
      const TextSearcher search(separator);
      // Each search resumes behind the last separator. "a,b," split at "," gives "a", "b" and a
      // final empty piece.
      for (size_t at; (at = search.Find(text, start)) != std::u16string::npos; start = at + separator.size())
        add(text.substr(start, at - start));
      // The rest is added even when empty, so a text without the separator comes back as a single
      // piece.
      add(text.substr(start));
    }
    return Val::Cell(VMValue::FromArray(std::move(pieces)));
  }
  return Val();  // replace and unknown names give no value
}
