#pragma once
#include <cstdint>

#include "script/ScriptRunLimits.h"

// What one run of a level program (setinfo, initialize, update or one event)
// may use; past it the run stops and the level goes on. Each level holds
// its own, so a tool or test that wants a shorter leash sets it on the
// levels it makes.
struct LevelBudget {
  // Statements the run may execute.
  int64_t statements = 1000000;
  // Bytes of text and array slots the run may make.
  int64_t build = ScriptRunLimits().buildBudget;

  // What a level call pays from the statements for work that a statement
  // count does not see: each line it prints (to the console and the run
  // log), each creature file it reads. So a loop of such calls ends within
  // the budget after a bounded number of lines and reads, not after a
  // million of them.
  static constexpr int64_t kStatementsPerLine = 100;
  static constexpr int64_t kStatementsPerFileRead = 100;
};
