#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Termination.h"
#include "script/ScriptCosts.h"
#include "script/ScriptRunLimits.h"
#include "script/memory/VMMemory.h"

class VMArgs;
class VMValue;

// Puts limits in force for as long as it lives (restoring the earlier ones
// afterwards); the statement budget counts from here. A contained run is
// never a trusted one, whatever encloses it.
class ScopedRunLimits {
 public:
  explicit ScopedRunLimits(const ScriptRunLimits& limits);
  ~ScopedRunLimits();
  ScopedRunLimits(const ScopedRunLimits&) = delete;
  ScopedRunLimits& operator=(const ScopedRunLimits&) = delete;

 private:
  ScriptRunLimits saved_;
  int64_t savedBudget_;
  int64_t savedBuild_;
  int64_t savedPrints_;
  int64_t savedWork_;
  int64_t savedNodes_;
  bool savedTrusted_;
};

// The checks the interpreter makes against the limits in force (the run
// state in vmMemory.run). Each raises a ScriptFault (kind Limit) when a
// limit is passed.
namespace ScriptLimits {
const ScriptRunLimits& Current();
// Counts one statement against the budget (a statement is a node too).
inline void CountStatement();
// Counts one node of the tree evaluated, or `nodes` of them: every
// kNodesPerStatement nodes pay one statement (ScriptCosts).
inline void ChargeNode();
inline void ChargeNodes(int64_t nodes);
// The slow path of the two: pays the statements the nodes owe, and every so
// often looks at the clock and lets the window's events in (LongWork::Check).
// A run under a budget is stopped there when the game is asked to end or
// the stretch of work in force is past its deadline or memory ceiling.
void NodesSpent();
void CheckTextLength(size_t length);
void CheckArrayLength(size_t length);
// Counts a text of `units` code units, or `slots` new array slots, that the
// run is about to make against its build budget. Every way a run can grow
// what it holds passes here, so here a run whose owner holds more than its
// allowance (ScriptAllowance) is stopped.
void BuildText(size_t units);
void BuildSlots(size_t slots);
// A call of a native object's method (its arguments evaluated): pays by
// the texts handed to it, and counts against the allowance of the owner in
// force when that owner's calls count (ScriptAllowance::CountCalls),
// raising the allowance's fault when it passes it.
void PayNativeCall(const VMArgs& arguments);
// Pays for a text a native object's property gives or takes, by its length.
void ChargeText(const VMValue* value);
// What a native call or property read gives back: a text is held to the
// length a built text may have, and paid for by it (ChargeText).
void PayNativeResult(const VMValue* value);
// Enters one level of script or native call (and checks the stack).
inline void EnterCall();
inline void LeaveCall();
[[noreturn]] void CallDepthExceeded();
// Checks that evaluation still has stack to spare.
inline void CheckStack();
[[noreturn]] void StackExhausted();
// Remembers where the outermost run began on the stack.
void MarkStackBase(const void* address);
[[noreturn]] void BudgetExhausted();
// Charges `statements` more against the budget in force (a native call
// pays for its work so), raising the budget's fault when it runs out.
void ChargeStatements(int64_t statements);
// Charges work that grows with the size of what it touches, `units` code
// units of it (ScriptCosts): text compared, searched, copied or converted,
// a room laid out, JSON written. What falls short of a statement is carried
// to the next charge, so the same script pays the same on every machine.
void ChargeWork(int64_t units);
// The same for `elements` array slots, table members or names.
inline void ChargeElements(int64_t elements) { ChargeWork(elements * ScriptCosts::kUnitsPerElement); }
// The slow path of CountStatement: the budget is spent, or its nodes are
// (NodesSpent). The game asked to end stops a run under a budget (a level's
// script, a creature document's); the game's own scripts end by themselves,
// and a fault in them would end the game as a crash.
void StatementCheck();
// What is left of the statement budget in force (a name for the field in
// vmMemory.run, which bindings read to share a budget between runs).
inline int64_t& remainingBudget = vmMemory.run.remainingBudget;
// What is left of the build budget in force.
inline int64_t& remainingBuild = vmMemory.run.remainingBuild;
// Lines print may still write under the limits in force.
inline int64_t& remainingPrints = vmMemory.run.remainingPrints;
// True while the innermost run is one of the game's own (RunTrusted): its
// faults are printed by the fatal path they end in.
inline bool TrustedRun() { return vmMemory.run.trusted; }
}  // namespace ScriptLimits

inline void ScriptLimits::CheckStack() {
  // Stack that nested evaluation may use below the outermost run.
  constexpr uintptr_t kStackBudget = uintptr_t{3} << 20;
#if defined(__SANITIZE_ADDRESS__) || defined(__clang__)
  // Sanitizer builds (clang builds the fuzz targets) use the frame address:
  // a sanitizer may move locals to a side stack.
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#else
  // A local's address, not the frame address: asking for the frame address
  // makes every function this is inlined into keep a frame pointer.
  char probe;
  const auto here = reinterpret_cast<uintptr_t>(&probe);
#endif
  if (here + kStackBudget < vmMemory.run.stackBase) StackExhausted();
}

inline void ScriptLimits::CountStatement() {
  if (--vmMemory.run.remainingBudget < 0 || --vmMemory.run.nodeCredit < 0) [[unlikely]]
    StatementCheck();
}

inline void ScriptLimits::ChargeNode() {
  if (--vmMemory.run.nodeCredit < 0) [[unlikely]]
    NodesSpent();
}

inline void ScriptLimits::ChargeNodes(int64_t nodes) {
  if ((vmMemory.run.nodeCredit -= nodes) < 0) [[unlikely]]
    NodesSpent();
}

inline void ScriptLimits::EnterCall() {
  CheckStack();
  // A call pays wherever it stands: a statement may make thousands.
  CountStatement();
  VMMemory::Run& run = vmMemory.run;
  if (run.callDepth + 1 > run.maxCallDepth) CallDepthExceeded();
  ++run.callDepth;
}

inline void ScriptLimits::LeaveCall() { --vmMemory.run.callDepth; }

// Marks one level of VMScope::Run on the stack; the outermost one records
// where the stack check measures from.
class ScriptRunFrame {
 public:
  ScriptRunFrame() {
    if (vmMemory.run.runDepth++ == 0) ScriptLimits::MarkStackBase(__builtin_frame_address(0));
  }
  ~ScriptRunFrame() {
    if (--vmMemory.run.runDepth == 0) vmMemory.run.stackBase = 0;
  }
  ScriptRunFrame(const ScriptRunFrame&) = delete;
  ScriptRunFrame& operator=(const ScriptRunFrame&) = delete;
};
