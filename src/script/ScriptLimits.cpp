#include "script/ScriptLimits.h"

#include <limits>

#include "script/ScriptFault.h"

namespace {
constexpr int64_t kNoBudget = std::numeric_limits<int64_t>::max();

ScriptRunLimits current;

[[noreturn]] void LimitFault(const std::string& message) {
  RaiseScriptFault(ScriptFaultKind::Limit, "DazuV D.Edition Runtime Error: " + message);
}
}  // namespace

int64_t ScriptLimits::remainingBudget = kNoBudget;
uintptr_t ScriptLimits::stackBase = 0;
int32_t ScriptLimits::runDepth = 0;
int32_t ScriptLimits::callDepth = 0;
constinit int32_t ScriptLimits::maxCallDepth = ScriptRunLimits{}.maxCallDepth;

ScopedRunLimits::ScopedRunLimits(const ScriptRunLimits& limits)
    : saved_(current), savedBudget_(ScriptLimits::remainingBudget) {
  current = limits;
  ScriptLimits::maxCallDepth = limits.maxCallDepth;
  ScriptLimits::remainingBudget = limits.statementBudget < 0 ? kNoBudget : limits.statementBudget;
}

ScopedRunLimits::~ScopedRunLimits() {
  // Statements run under these limits also count against an outer budget.
  int64_t used = current.statementBudget < 0 ? 0 : current.statementBudget - ScriptLimits::remainingBudget;
  if (used < 0) used = current.statementBudget;
  current = saved_;
  ScriptLimits::maxCallDepth = saved_.maxCallDepth;
  ScriptLimits::remainingBudget = savedBudget_ == kNoBudget ? kNoBudget : savedBudget_ - used;
}

namespace ScriptLimits {

const ScriptRunLimits& Current() { return current; }

void BudgetExhausted() {
  remainingBudget = 0;
  LimitFault("Statement budget exhausted");
}

void CheckTextLength(size_t length) {
  if (length > current.maxTextLength) LimitFault("Text longer than the limit of " + std::to_string(current.maxTextLength));
}

void CheckArrayLength(size_t length) {
  if (length > current.maxArrayLength)
    LimitFault("Array longer than the limit of " + std::to_string(current.maxArrayLength));
}

void CallDepthExceeded() {
  LimitFault("Call depth limit of " + std::to_string(current.maxCallDepth) + " reached");
}

void StackExhausted() { LimitFault("Script nested too deeply"); }

void MarkStackBase(const void* address) { stackBase = reinterpret_cast<uintptr_t>(address); }

}  // namespace ScriptLimits
