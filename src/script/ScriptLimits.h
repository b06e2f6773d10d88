#pragma once
#include <cstddef>
#include <cstdint>

// Limits of one script run. Scripts from creature documents run under
// tight ones; the game's own scripts under the defaults, which only keep a
// runaway script from exhausting the stack or memory.
struct ScriptRunLimits {
  // Statements (and loop iterations) the run may execute; -1 for no limit.
  int64_t statementBudget = -1;
  // Nested script and native calls.
  int32_t maxCallDepth = 1000;
  // Longest text a script may build, in UTF-16 code units.
  size_t maxTextLength = size_t{1} << 26;
  // Most elements of one array.
  size_t maxArrayLength = size_t{1} << 24;
  // The root entries true, false, print and typeof cannot be changed.
  bool protectRootNames = false;
};

// Puts limits in force for as long as it lives (restoring the earlier ones
// afterwards); the statement budget counts from here.
class ScopedRunLimits {
 public:
  explicit ScopedRunLimits(const ScriptRunLimits& limits);
  ~ScopedRunLimits();
  ScopedRunLimits(const ScopedRunLimits&) = delete;
  ScopedRunLimits& operator=(const ScopedRunLimits&) = delete;

 private:
  ScriptRunLimits saved_;
  int64_t savedBudget_;
};

// The checks the interpreter makes against the limits in force. Each raises
// a ScriptFault (kind Limit) when a limit is passed.
namespace ScriptLimits {
const ScriptRunLimits& Current();
// Counts one statement against the budget.
inline void CountStatement();
void CheckTextLength(size_t length);
void CheckArrayLength(size_t length);
// Enters one level of script or native call (and checks the stack).
inline void EnterCall();
inline void LeaveCall();
[[noreturn]] void CallDepthExceeded();
extern int32_t callDepth;
// The call depth limit in force (kept with Current()).
extern int32_t maxCallDepth;
// Checks that evaluation still has stack to spare.
inline void CheckStack();
[[noreturn]] void StackExhausted();
extern uintptr_t stackBase;
// Remembers where the outermost run began on the stack.
void MarkStackBase(const void* address);
[[noreturn]] void BudgetExhausted();
extern int64_t remainingBudget;
// Nested VMScope::Run levels (see ScriptRunFrame).
extern int32_t runDepth;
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
  if (here + kStackBudget < stackBase) StackExhausted();
}

inline void ScriptLimits::EnterCall() {
  CheckStack();
  if (callDepth + 1 > maxCallDepth) CallDepthExceeded();
  ++callDepth;
}

inline void ScriptLimits::LeaveCall() { --callDepth; }

inline void ScriptLimits::CountStatement() {
  if (--remainingBudget < 0) BudgetExhausted();
}

// Marks one level of VMScope::Run on the stack; the outermost one records
// where the stack check measures from.
class ScriptRunFrame {
 public:
  ScriptRunFrame() {
    if (ScriptLimits::runDepth++ == 0) ScriptLimits::MarkStackBase(__builtin_frame_address(0));
  }
  ~ScriptRunFrame() {
    if (--ScriptLimits::runDepth == 0) ScriptLimits::stackBase = 0;
  }
  ScriptRunFrame(const ScriptRunFrame&) = delete;
  ScriptRunFrame& operator=(const ScriptRunFrame&) = delete;
};
