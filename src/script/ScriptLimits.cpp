#include "script/ScriptLimits.h"

#include <string>

#include "script/ScriptFault.h"

namespace {
constexpr int64_t kNoBudget = VMMemory::kNoBudget;

[[noreturn]] void LimitFault(const std::string& message) {
  RaiseScriptFault(ScriptFaultKind::Limit, "DazuV D.Edition Runtime Error: " + message);
}
}  // namespace

ScopedRunLimits::ScopedRunLimits(const ScriptRunLimits& limits)
    : saved_(vmMemory.run.limits), savedBudget_(vmMemory.run.remainingBudget), savedTrusted_(vmMemory.run.trusted) {
  VMMemory::Run& run = vmMemory.run;
  run.limits = limits;
  run.trusted = false;
  run.maxCallDepth = limits.maxCallDepth;
  run.remainingBudget = limits.statementBudget < 0 ? kNoBudget : limits.statementBudget;
}

ScopedRunLimits::~ScopedRunLimits() {
  VMMemory::Run& run = vmMemory.run;
  // Statements run under these limits also count against an outer budget.
  int64_t used = run.limits.statementBudget < 0 ? 0 : run.limits.statementBudget - run.remainingBudget;
  if (used < 0) used = run.limits.statementBudget;
  run.limits = saved_;
  run.trusted = savedTrusted_;
  run.maxCallDepth = saved_.maxCallDepth;
  run.remainingBudget = savedBudget_ == kNoBudget ? kNoBudget : savedBudget_ - used;
}

namespace ScriptLimits {

const ScriptRunLimits& Current() { return vmMemory.run.limits; }

void BudgetExhausted() {
  vmMemory.run.remainingBudget = 0;
  LimitFault("Statement budget exhausted");
}

void CheckTextLength(size_t length) {
  const size_t limit = vmMemory.run.limits.maxTextLength;
  if (length > limit) LimitFault("Text longer than the limit of " + std::to_string(limit));
}

void CheckArrayLength(size_t length) {
  const size_t limit = vmMemory.run.limits.maxArrayLength;
  if (length > limit) LimitFault("Array longer than the limit of " + std::to_string(limit));
}

void CallDepthExceeded() {
  LimitFault("Call depth limit of " + std::to_string(vmMemory.run.limits.maxCallDepth) + " reached");
}

void StackExhausted() { LimitFault("Script nested too deeply"); }

void MarkStackBase(const void* address) { vmMemory.run.stackBase = reinterpret_cast<uintptr_t>(address); }

}  // namespace ScriptLimits
