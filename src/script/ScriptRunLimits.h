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
  // Bytes of text and array slots the run may make in all, garbage
  // included: the caps above bound one text or array, this bounds how many
  // a short loop can pile up. -1 for no limit.
  int64_t buildBudget = int64_t{64} << 20;
  // Lines print may write; past them it writes nothing. -1 for no limit.
  int64_t printBudget = -1;
  // The root entries true, false, print and typeof cannot be changed.
  bool protectRootNames = false;
  // A fault's line is printed and logged as it is raised; off, the one who
  // started the run has it in the result and says it (or not) itself.
  bool reportFaults = true;
};
