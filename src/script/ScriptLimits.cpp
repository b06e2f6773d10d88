#include "script/ScriptLimits.h"

#include <algorithm>
#include <string>

#include "platform/LongWork.h"
#include "script/ScriptFault.h"
#include "script/memory/VMHeap.h"
#include "script/memory/VMKeep.h"
#include "script/memory/VMMemory.h"
#include "script/memory/VMRef.h"
#include "script/memory/VMValue.h"

namespace {
constexpr int64_t kNoBudget = VMMemory::kNoBudget;

// What a run used of its budget `limit` (-1 for none), `left` being what remains.
int64_t Used(int64_t limit, int64_t left) {
  if (limit < 0) return 0;
  const int64_t used = limit - left;
  return used < 0 ? limit : used;
}

// What an outer budget keeps after an inner run used `used` of its own.
int64_t Outer(int64_t saved, int64_t used) { return saved == kNoBudget ? kNoBudget : saved - used; }

[[noreturn]] void LimitFault(const std::string& message) {
  RaiseScriptFault(ScriptFaultKind::Limit, "DazuV D.Edition Runtime Error: " + message);
}

void AllowanceCheck() {
  // Cycles no one reaches may be what holds it: freed, they count no more.
  // Looked for again only once enough was made since the last look for it
  // to pay for a collection, which walks the whole heap: a run kept just
  // under its allowance must not collect on each build.
  const VMMemory::Heap& heap = vmMemory.heap;
  if (heap.madeSinceCollect > 0 && heap.madeSinceCollect >= heap.collectThreshold / 8) VMHeap::Collect();
  if (!vmMemory.run.overAllowance) return;
  const VMKeeper& keeper = (*vmMemory.keepers.table)[vmMemory.keepers.current];
  LimitFault("Kept more than the allowance of " + std::to_string(keeper.limit) + " bytes");
}

void Build(int64_t bytes) {
  if (vmMemory.run.overAllowance) AllowanceCheck();
  int64_t& left = vmMemory.run.remainingBuild;
  if (left == kNoBudget) return;
  left -= bytes;
  if (left < 0) {
    left = 0;
    LimitFault("Built more than the limit of " + std::to_string(vmMemory.run.limits.buildBudget) + " bytes");
  }
}
}  // namespace

ScopedRunLimits::ScopedRunLimits(const ScriptRunLimits& limits)
    : saved_(vmMemory.run.limits),
      savedBudget_(vmMemory.run.remainingBudget),
      savedBuild_(vmMemory.run.remainingBuild),
      savedPrints_(vmMemory.run.remainingPrints),
      savedWork_(vmMemory.run.workUnits),
      savedNodes_(vmMemory.run.nodeCredit),
      savedTrusted_(vmMemory.run.trusted) {
  VMMemory::Run& run = vmMemory.run;
  // A run inside another (an event raised by a level's update) draws on
  // what the outer one has left: nested runs cannot each take a full budget.
  const bool nested = run.limits.statementBudget >= 0;
  auto within = [nested](int64_t own, int64_t outerLimit, int64_t outerLeft) {
    if (!nested || outerLimit < 0) return own;
    const int64_t left = std::max<int64_t>(0, outerLeft);
    return own < 0 ? left : std::min(own, left);
  };
  run.limits = limits;
  run.limits.statementBudget = within(limits.statementBudget, saved_.statementBudget, savedBudget_);
  run.limits.buildBudget = within(limits.buildBudget, saved_.buildBudget, savedBuild_);
  run.limits.printBudget = within(limits.printBudget, saved_.printBudget, savedPrints_);
  run.trusted = false;
  run.maxCallDepth = limits.maxCallDepth;
  run.remainingBudget = run.limits.statementBudget < 0 ? kNoBudget : run.limits.statementBudget;
  run.remainingBuild = run.limits.buildBudget < 0 ? kNoBudget : run.limits.buildBudget;
  run.remainingPrints = run.limits.printBudget < 0 ? kNoBudget : run.limits.printBudget;
  run.workUnits = 0;
  run.nodeCredit = 0;
}

ScopedRunLimits::~ScopedRunLimits() {
  VMMemory::Run& run = vmMemory.run;
  // Statements run and bytes built under these limits also count against
  // the outer budgets.
  const int64_t statements = Used(run.limits.statementBudget, run.remainingBudget);
  const int64_t built = Used(run.limits.buildBudget, run.remainingBuild);
  const int64_t printed = Used(run.limits.printBudget, run.remainingPrints);
  run.limits = saved_;
  run.trusted = savedTrusted_;
  run.maxCallDepth = saved_.maxCallDepth;
  run.remainingBudget = Outer(savedBudget_, statements);
  run.remainingBuild = Outer(savedBuild_, built);
  run.remainingPrints = std::max<int64_t>(0, Outer(savedPrints_, printed));
  run.workUnits = savedWork_;
  run.nodeCredit = savedNodes_;
}

namespace ScriptLimits {

const ScriptRunLimits& Current() { return vmMemory.run.limits; }

void BudgetExhausted() {
  vmMemory.run.remainingBudget = 0;
  LimitFault("Statement budget exhausted");
}

void ChargeStatements(int64_t statements) {
  int64_t& left = vmMemory.run.remainingBudget;
  if (left == kNoBudget || statements <= 0) return;
  left = statements > left ? -1 : left - statements;
  if (left < 0) BudgetExhausted();
}

void ChargeWork(int64_t units) {
  VMMemory::Run& run = vmMemory.run;
  // A run without a budget (the game's own) carries nothing either.
  if (run.limits.statementBudget < 0 || units <= 0) return;
  run.workUnits += units;
  if (run.workUnits < ScriptCosts::kUnitsPerStatement) return;
  const int64_t statements = run.workUnits / ScriptCosts::kUnitsPerStatement;
  run.workUnits %= ScriptCosts::kUnitsPerStatement;
  ChargeStatements(statements);
}

void StatementCheck() {
  if (vmMemory.run.remainingBudget < 0) BudgetExhausted();
  NodesSpent();
}

void NodesSpent() {
  VMMemory::Run& run = vmMemory.run;
  constexpr int64_t kPerStatement = ScriptCosts::kNodesPerStatement;
  constexpr int64_t kPerCheck = ScriptCosts::kStatementsPerLongWorkCheck;
  // Only a run under a budget pays, and only it is stopped: one without is
  // in no contained run, and a fault would have no one to end it.
  const bool stoppable = !run.trusted && run.limits.statementBudget >= 0;
  int64_t statements = kPerCheck;
  if (run.limits.statementBudget < 0) {
    run.nodeCredit = kPerStatement * kPerCheck;
  } else {
    statements = (kPerStatement - 1 - run.nodeCredit) / kPerStatement;
    run.nodeCredit += statements * kPerStatement;
  }
  if ((run.checkCountdown -= statements) <= 0) {
    run.checkCountdown = kPerCheck;
    // The game's own runs only let the window's events in here.
    const LongWork::Stop stop = LongWork::Check();
    if (stop != LongWork::Stop::None && stoppable) {
      const LongWork::Stretch* stretch = LongWork::Current();
      if (stop == LongWork::Stop::EndAsked || !stretch) LimitFault("Stopped: the game is asked to end");
      LimitFault("Stopped: " + stretch->Why());
    }
  }
  if (stoppable && Termination::Requested()) LimitFault("Stopped: the game is asked to end");
  if (run.limits.statementBudget >= 0) ChargeStatements(statements);
}

void CheckTextLength(size_t length) {
  const size_t limit = vmMemory.run.limits.maxTextLength;
  if (length > limit) LimitFault("Text longer than the limit of " + std::to_string(limit));
}

void CheckArrayLength(size_t length) {
  const size_t limit = vmMemory.run.limits.maxArrayLength;
  if (length > limit) LimitFault("Array longer than the limit of " + std::to_string(limit));
}

void ChargeText(const VMValue* value) {
  if (value && value->type == ValueKind::String) ChargeWork(static_cast<int64_t>(value->Text().size()));
}

void PayNativeResult(const VMValue* value) {
  if (!value || value->type != ValueKind::String) return;
  CheckTextLength(value->Text().size());
  ChargeText(value);
}

void PayNativeCall(const VMArgs& arguments) {
  // The object reads (and copies) what it is handed: paid by the texts' lengths.
  size_t textUnits = 0;
  for (size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i] && arguments[i]->type == ValueKind::String) textUnits += arguments[i]->Text().size();
  ChargeWork(static_cast<int64_t>(textUnits));
  const uint32_t current = vmMemory.keepers.current;
  if (current == 0) return;
  VMKeeper& keeper = (*vmMemory.keepers.table)[current];
  if (keeper.bytesPerCall == 0) return;
  const int64_t bytes = keeper.bytesPerCall + static_cast<int64_t>(textUnits * sizeof(char16_t));
  // Counted even when it does not fit: the owner is then spent, and its
  // next runs are refused rather than stopped one by one.
  VMKeep::Count(current, bytes);
  if (keeper.kept > keeper.limit)
    LimitFault("Kept more than the allowance of " + std::to_string(keeper.limit) + " bytes");
}

void BuildText(size_t units) { Build(static_cast<int64_t>(units * sizeof(char16_t))); }

void BuildSlots(size_t slots) { Build(static_cast<int64_t>(slots) * VMMemory::kSlotBytes); }

void CallDepthExceeded() {
  LimitFault("Call depth limit of " + std::to_string(vmMemory.run.limits.maxCallDepth) + " reached");
}

void StackExhausted() { LimitFault("Script nested too deeply"); }

void MarkStackBase(const void* address) { vmMemory.run.stackBase = reinterpret_cast<uintptr_t>(address); }

}  // namespace ScriptLimits
